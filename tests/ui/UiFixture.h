// The headless stage of the shell tests plus what widget tests need: a second image, "p50.png"
// (white, 50 × 50), and the automation driver, whose every frame moves the clock one animation
// interval so that glides and bounces play out as on a device.
#pragma once
#include <string>
#include <vector>

#include "automation/Driver.h"
#include "shell/StageFixture.h"
#include "ui/Widget.h"

class UiFixture : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        assets.writeImage("p50.png", 50, 50);
    }

    // Records a widget's touch events as "BEGAN", "MOVED", "ENDED", "CANCELED" (moves collapsed).
    static void record(stage::ui::Widget* widget, std::vector<std::string>& events) {
        widget->addTouchEventListener([&events](stage::Ref*, stage::ui::Widget::TouchEventType type) {
            static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
            std::string name = names[static_cast<int>(type)];
            if (events.empty() || events.back() != name || name != "MOVED") events.push_back(name);
        });
    }

    stage::automation::Driver driver;
};
