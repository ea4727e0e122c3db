// A 40-item list view like the practice list on a headless 640 × 960 stage: one frame while a
// finger drags it, one frame while it stands still, and building the list with its items (alone,
// and with the first frame that rasterises their text).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchStage.h"
#include "automation/Driver.h"
#include "base/Ref.h"
#include "input/Touch.h"
#include "platform/View.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

using stage::Size;
using stage::Vec2;
using namespace stage::ui;

using Stage = BenchStage;

// Never torn down: the engine's singletons that the list first touches would die before it at exit.
Stage& shared() {
    static Stage* stage = new Stage();
    return *stage;
}

Layout* header(int paper) {
    Layout* item = Layout::create();
    item->setContentSize(Size(640, 60));
    ImageView* band = ImageView::create("p100.png");
    band->setColor(stage::Color3B(251, 193, 143));
    band->setScale(6.4f, 0.6f);
    band->setAnchorPoint(Vec2(0, 0));
    item->addChild(band, 0);
    Text* name =
        Text::create(std::to_string(2014 - paper / 2) + "年06月听力真题", "TimesNewRomanPS-BoldMT", 40);
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setPosition(50, 30);
    item->addChild(name, 1);
    return item;
}

Layout* row(int section) {
    Layout* item = Layout::create();
    item->setContentSize(Size(640, 80));
    Button* button = Button::create("p100.png", "", "");
    button->setScale(6.4f, 0.8f);
    button->setAnchorPoint(Vec2(0, 0));
    item->addChild(button, 0);
    Text* label = Text::create("abcd", "TimesNewRomanPS-BoldMT", 40);
    label->setString(std::string("Section ") + static_cast<char>('A' + section - 1));
    label->setColor(stage::Color3B::BLACK);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(50, 40);
    item->addChild(label, 1);
    return item;
}

ListView* buildList() {
    ListView* list = ListView::create();
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setContentSize(Size(640, 760));
    list->setPosition(0, 100);
    list->addEventListener([](stage::Ref*, ListView::EventType) {});
    for (int k = 0; k < 40; ++k) {
        Layout* item = k % 4 == 0 ? header(k / 4) : row(k % 4);
        ImageView* line = ImageView::create("p100.png");
        line->setColor(stage::Color3B(246, 130, 31));
        line->setScale(6.4f, 0.01f);
        line->setAnchorPoint(Vec2(0, 0));
        item->addChild(line, 3);
        list->pushBackCustomItem(item);
    }
    return list;
}

// The list on stage, its text already rasterised by a first frame.
ListView* listOnStage(Stage& s) {
    s.scene->removeAllChildren();
    ListView* list = buildList();
    s.scene->addChild(list, 1);
    s.driver.frames(2);
    return list;
}

void BM_ListFrameStill(benchmark::State& state) {
    Stage& s = shared();
    listOnStage(s);
    for (auto _ : state) {
        stage::Director::getInstance()->setNeedsDraw();  // a frame that is drawn, not only ticked
        s.driver.frames(1);
    }
    state.counters["draw_calls"] = stage::Renderer::getInstance()->drawCalls();
}
BENCHMARK(BM_ListFrameStill)->Unit(benchmark::kMicrosecond);

void BM_ListFrameScrolling(benchmark::State& state) {
    Stage& s = shared();
    dragEveryFrame(state, s.driver, listOnStage(s));
    state.counters["draw_calls"] = stage::Renderer::getInstance()->drawCalls();
}
BENCHMARK(BM_ListFrameScrolling)->Unit(benchmark::kMicrosecond);

// Creating the list and its 40 items, laid out and measured, then letting the orphan go.
void BM_BuildList40(benchmark::State& state) {
    shared();
    for (auto _ : state) {
        ListView* list = buildList();
        benchmark::DoNotOptimize(list);
        stage::AutoreleasePool::current().drain();
    }
}
BENCHMARK(BM_BuildList40)->Unit(benchmark::kMicrosecond);

// What opening the list screen waits for: building it and its first frame, text rasterised.
void BM_BuildList40AndFirstFrame(benchmark::State& state) {
    Stage& s = shared();
    s.scene->removeAllChildren();
    for (auto _ : state) {
        ListView* list = buildList();
        s.scene->addChild(list, 1);
        s.driver.frames(1);
        list->removeFromParent();
    }
}
BENCHMARK(BM_BuildList40AndFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
