// Runs the real app headless: one application object per test binary, a fresh session (writable dir,
// settings, director) per test, launched at the frame size the test asks for.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/Driver.h"
#include "main/AppDelegate.h"
#include "platform/JavaBridge.h"

class AppFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quorvel_native_start(); }

    void launch(int width = 640, int height = 960, bool withBanner = true,
                const std::string& assetsDir = "") {
        stage::JavaBridge::clearRegistry();
        if (withBanner) {
            stage::JavaBridge::registerStaticMethod(stage::JavaBridge::kHostActivity, "showBannerStatic",
                                                    "()V", [this] { ++bannerShows; });
            stage::JavaBridge::registerStaticMethod(stage::JavaBridge::kHostActivity, "hideBannerStatic",
                                                    "()V", [] {});
        }
        stage::automation::SessionOptions options;
        options.width = width;
        options.height = height;
        options.assetsDir = assetsDir;
        session = std::make_unique<stage::automation::Session>(options);
        ASSERT_TRUE(session->launch());
    }
    void TearDown() override {
        session.reset();
        stage::JavaBridge::clearRegistry();
    }

    std::unique_ptr<stage::automation::Session> session;
    stage::automation::Driver driver;
    int bannerShows = 0;
};
