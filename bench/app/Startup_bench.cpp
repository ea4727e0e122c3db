// Cold start to the first frame and one frame of the main page, headless, each beside a reference:
// a bare SDL program that makes a software surface and shows one frame of the same size.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "automation/Driver.h"
#include "scene/TextureCache.h"
#include "shell/AppDelegate.h"

namespace {

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    quorvel_native_start();
    for (auto _ : state) {
        stage::automation::Session session;
        session.launch();
        // Cold: nothing cached from the previous round.
        stage::TextureCache::instance().removeAll();
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawColor(renderer, 246, 130, 31, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(BM_BareSdlFirstFrame)->Unit(benchmark::kMillisecond);

void BM_MainPageFrame(benchmark::State& state) {
    quorvel_native_start();
    stage::automation::Session session;
    session.launch();
    stage::automation::Driver driver;
    driver.frames(2);
    for (auto _ : state) driver.frames(1);
}
BENCHMARK(BM_MainPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
