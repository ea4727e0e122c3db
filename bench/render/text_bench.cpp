// Text layout and rasterising at the sizes pages use: a long mixed transcript wrapped to a page.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Log.h"
#include "render/Text.h"
#include "render/Texture.h"

namespace {

// About 300 characters of the kind a Section B transcript holds.
std::string paragraph() {
    std::string text;
    while (stage::utf8Length(text) < 300) {
        text +=
            "W: Excuse me, could you tell me how to get to the library? M: Sure, go straight ahead and turn "
            "left at the second corner. 问题：女士想去哪里？她要去图书馆借一本关于历史的书。";
    }
    return text;
}

stage::TextStyle pageStyle() {
    stage::TextStyle style;
    style.font = "TimesNewRomanPSMT";
    style.size = 30;
    style.wrapWidth = 540;
    return style;
}

void BM_LayoutParagraph(benchmark::State& state) {
    stage::logsink::setQuiet(true);
    std::string text = paragraph();
    stage::TextStyle style = pageStyle();
    for (auto _ : state) {
        stage::TextLayout layout = stage::TextEngine::getInstance()->layout(text, style);
        benchmark::DoNotOptimize(layout.size);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stage::utf8Length(text)));
}
BENCHMARK(BM_LayoutParagraph);

void BM_RenderParagraph(benchmark::State& state) {
    stage::logsink::setQuiet(true);
    stage::TextStyle style = pageStyle();
    stage::TextLayout layout = stage::TextEngine::getInstance()->layout(paragraph(), style);
    for (auto _ : state) {
        stage::Texture* texture = stage::TextEngine::getInstance()->render(layout, style, 1);
        benchmark::DoNotOptimize(texture);
        if (texture) texture->release();
    }
}
BENCHMARK(BM_RenderParagraph)->Unit(benchmark::kMillisecond);

// A 1 MB option text, as only a damaged database holds: laid out and rasterised at 640 and at 1080
// pixels wide. Its reference is the longest shipped text (about 1.3 KB) done the same way.
void BM_HugeOption(benchmark::State& state) {
    stage::logsink::setQuiet(true);
    std::string text;
    if (state.range(0) > 0) {
        while (text.size() < (1u << 20)) text += "Rivers run to the sea. 听力原文 ";
    } else {
        while (text.size() < 1300) text += "Rivers run to the sea. 听力原文 ";
    }
    float ppp = state.range(1) / 640.0f;
    stage::TextStyle style = pageStyle();
    for (auto _ : state) {
        stage::TextLayout layout = stage::TextEngine::getInstance()->layout(text, style);
        stage::Texture* texture = stage::TextEngine::getInstance()->render(layout, style, ppp);
        benchmark::DoNotOptimize(texture);
        if (texture) texture->release();
    }
}
BENCHMARK(BM_HugeOption)
    ->ArgsProduct({{0, 1}, {640, 1080}})
    ->ArgNames({"huge", "px"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
