// Building a question page for every record of the ten bundled papers, on a headless 640 × 960
// stage: per section, the worst and the median time of createPage alone and of createPage plus the
// first drawn frame (what the frame waits for when it shows the next item).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchStage.h"
#include "automation/Driver.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "bank/TestSet.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "platform/View.h"
#include "scene/Director.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds the records of every paper for the whole run. The vectors own them and pages are built
// from raw pointers into them, so a record must outlive its page. The warm-up takes the first
// record of each section through at(0), which throws if a section came back empty.
struct Stage : BenchStage {
    Stage() {
        for (int i = 0; i < TestSet::getTestSetNum(); ++i) {
            int id = TestSet::getTests()[i].id;
            for (auto& q : ModeA_ques::getQuesBySet(id)) a.push_back(std::move(q));
            for (auto& q : ModeB_ques::getQuesBySet(id)) b.push_back(std::move(q));
            // Section C yields one record per paper, where A and B yield a list that is moved over
            // item by item.
            c.push_back(ModeC_ques::getQuesBySet(id));
        }
        // The first page pays for loading the fonts; the timings are about the pages themselves.
        warmUp(ModeA_page::createPage(a.at(0).get(), false));
        warmUp(ModeB_page::createPage(b.at(0).get(), false));
        warmUp(ModeC_page::createPage(c.at(0).get(), false));
    }
    void warmUp(stage::Node* page) {
        scene->addChild(page, 1, 104);
        driver.frames(1);
        page->removeFromParent();
    }

    std::vector<std::unique_ptr<ModeA_ques>> a;
    std::vector<std::unique_ptr<ModeB_ques>> b;
    std::vector<std::unique_ptr<ModeC_ques>> c;
};

// Built on the first call. The benchmarks make that call while passing their records to
// buildEvery, so the loading and warm-up fall outside the timed loop.
Stage& shared() {
    static Stage stage;
    return stage;
}

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Takes the samples by value because it sorts them. Both lists must hold at least one sample,
// since back() and the middle index need one. With 250 samples over 5 iterations, `records` is 50;
// with 4 samples the median is index 2, the upper of the two middle ones.
void report(benchmark::State& state, std::vector<double> create, std::vector<double> shown) {
    for (auto* v : {&create, &shown}) std::sort(v->begin(), v->end());
    state.counters["records"] = double(create.size() / std::max<size_t>(1, state.iterations()));
    state.counters["create_median_us"] = create[create.size() / 2];
    state.counters["create_worst_us"] = create.back();
    state.counters["shown_median_us"] = shown[shown.size() / 2];
    state.counters["shown_worst_us"] = shown.back();
}

// Times each record separately, as the library's own figure covers a whole pass. Both samples
// count from `start`: 300 µs to create and 500 µs to draw gives 800 as shown.
template <class Page, class Ques>
void buildEvery(benchmark::State& state, std::vector<std::unique_ptr<Ques>>& records) {
    Stage& s = shared();
    std::vector<double> create, shown;
    for (auto _ : state) {
        for (auto& record : records) {
            Clock::time_point start = Clock::now();
            Page* page = Page::createPage(record.get(), false);
            Clock::time_point made = Clock::now();
            s.scene->addChild(page, 1, 104);
            s.driver.frames(1);
            Clock::time_point drawn = Clock::now();
            create.push_back(micros(made - start));
            shown.push_back(micros(drawn - start));
            // Taken off after the last clock reading, so the removal is in neither sample and the
            // next frame draws one page, not two.
            page->removeFromParent();
        }
    }
    report(state, create, shown);
}

void BM_SectionA(benchmark::State& state) {
    buildEvery<ModeA_page>(state, shared().a);
}
void BM_SectionB(benchmark::State& state) {
    buildEvery<ModeB_page>(state, shared().b);
}
void BM_SectionC(benchmark::State& state) {
    buildEvery<ModeC_page>(state, shared().c);
}

BENCHMARK(BM_SectionA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectionC)->Unit(benchmark::kMillisecond);

}  // namespace
