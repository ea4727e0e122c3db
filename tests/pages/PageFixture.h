// A headless 640 × 960 stage over the build's generated assets (real images, the bundled question
// database and listening audio) for the question pages, with finders into a page's scroll content.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/BareStage.h"
#include "automation/Driver.h"
#include "bank/ScoreCounters.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Sprite.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override { start(QUORVEL_ASSETS_DIR); }
    void TearDown() override { bare.reset(); }

    void start(const std::string& assetsDir, int width = 640, int height = 960) {
        bare.reset();
        stage::automation::BareStageOptions options;
        options.session.assetsDir = assetsDir;
        options.viewWidth = width;
        options.viewHeight = height;
        bare = std::make_unique<stage::automation::BareStage>(options);
        scene = bare->scene();
        driver.frames(1);
    }

    static stage::Director* director() { return stage::Director::getInstance(); }

    // Adds the page the way the frames do (z 1, tag 104) and lets a frame pass.
    template <class Page>
    Page* show(Page* page) {
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        scene->addChild(page, 1, 104);
        driver.frames(1);
        page_ = page;
        return page;
    }

    stage::ui::ScrollView* scroll() const {
        return static_cast<stage::ui::ScrollView*>(stage::automation::findFirst(
            [](stage::Node* n) { return std::string(n->typeName()) == "ScrollView"; }, page_, true));
    }
    stage::Node* inner() const { return scroll()->getInnerContainer(); }
    float contentHeight() const { return scroll()->getInnerContainerSize().height; }

    template <class T>
    std::vector<T*> contentOf(bool (*match)(T*) = nullptr) const {
        std::vector<T*> out;
        for (stage::Node* child : inner()->getChildren())
            if (T* t = dynamic_cast<T*>(child); t && (!match || match(t))) out.push_back(t);
        return out;
    }
    // The scroll content's children showing `text` (hidden ones too), in insertion order.
    stage::Label* label(const std::string& text) const {
        for (stage::Label* l : contentOf<stage::Label>())
            if (l->getString() == text) return l;
        return nullptr;
    }
    std::vector<stage::Label*> labels(const std::string& text) const {
        std::vector<stage::Label*> out;
        for (stage::Label* l : contentOf<stage::Label>())
            if (l->getString() == text) out.push_back(l);
        return out;
    }
    stage::ui::Button* button(int tag) const {
        for (stage::ui::Button* b : contentOf<stage::ui::Button>())
            if (b->getTag() == tag) return b;
        return nullptr;
    }
    std::vector<stage::Sprite*> marks() const {
        return contentOf<stage::Sprite>([](stage::Sprite* s) {
            return s->getFile() == "mark_right.png" || s->getFile() == "mark_wrong.png";
        });
    }
    // "R<row>" / "W<row>" for every visible mark, rows counted by the marks' order of creation.
    std::vector<std::string> visibleMarks(int marksPerRow = 1) const {
        std::vector<std::string> out;
        std::vector<stage::Sprite*> all = marks();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->isVisible())
                out.push_back((all[i]->getFile() == "mark_right.png" ? "R" : "W") +
                              std::to_string(i / marksPerRow));
        return out;
    }

    // Scrolls `node` (a child of the scroll content) into the middle of the window, then taps it.
    void tapContent(stage::Node* node) {
        ASSERT_NE(node, nullptr);
        scrollTo(node);
        driver.tap(stage::automation::centreOf(node));
    }
    void scrollTo(stage::Node* node) {
        stage::ui::ScrollView* view = scroll();
        float window = view->getContentSize().height;
        float y = window / 2 - node->getPositionY();
        float lowest = window - contentHeight();
        y = y < lowest ? lowest : (y > 0 ? 0 : y);
        view->setInnerContainerPosition(stage::Vec2(0, y));
        driver.frames(1);
    }

    // The scene dump's lines (one node each) that hold every one of the given pieces.
    std::vector<std::string> dumpLines(const std::string& piece, const std::string& also = "") const {
        std::vector<std::string> out;
        std::string text = driver.dump();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.find(piece) != std::string::npos && line.find(also) != std::string::npos)
                out.push_back(line);
            start = end + 1;
        }
        return out;
    }

    static ScoreCounters::Counts counts() { return ScoreCounters::read(); }

    // The Section B and C reveal block, its transcript bar at `y`: titles "TimesNewRomanPSMT" 40 at
    // x 150 on bars anchored at their left edge at x 50, texts centred with 10 points around them.
    void expectRevealAt(float y, const std::string& transcript, const std::string& analysis) const {
        float ht = label(transcript)->getContentSize().height;
        float ha = label(analysis)->getContentSize().height;
        const std::pair<std::string, stage::Vec2> places[] = {{"听力原文", {150, y}},
                                                              {transcript, {320, y - 50 - ht / 2}},
                                                              {"解题分析", {150, y - 100 - ht}},
                                                              {analysis, {320, y - 100 - ht - 50 - ha / 2}}};
        for (const auto& [text, at] : places) {
            SCOPED_TRACE(text);
            EXPECT_FLOAT_EQ(label(text)->getPositionX(), at.x);
            EXPECT_FLOAT_EQ(label(text)->getPositionY(), at.y);
            EXPECT_FALSE(label(text)->isVisible());
        }
        for (const char* title : {"听力原文", "解题分析"}) {
            EXPECT_EQ(label(title)->getFontName(), "TimesNewRomanPSMT");
            EXPECT_FLOAT_EQ(label(title)->getFontSize(), 40);
        }
        auto bars =
            contentOf<stage::Sprite>([](stage::Sprite* s) { return s->getScaleX() == 2 && !s->isVisible(); });
        ASSERT_EQ(bars.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(bars[i]->getAnchorPoint(), stage::Vec2(0, 0.5f));
            EXPECT_FLOAT_EQ(bars[i]->getPositionX(), 50);
            EXPECT_FLOAT_EQ(bars[i]->getPositionY(), i == 0 ? y : y - 100 - ht);
        }
    }

    std::unique_ptr<stage::automation::BareStage> bare;
    stage::automation::Driver driver;
    stage::Scene* scene = nullptr;
    stage::Node* page_ = nullptr;
};
