// Cold start to the first frame and one frame of the main page, headless, each beside a reference: a
// bare SDL program that makes a software surface and shows one frame of the same size, and the same
// frame's draw calls issued straight to SDL_Renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "automation/Driver.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/TextureCache.h"
#include "shell/AppDelegate.h"

namespace {

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    quorvel_native_start();
    for (auto _ : state) {
        stage::automation::Session session;
        session.launch();
        // Cold: nothing cached from the previous round.
        stage::TextureCache::getInstance()->removeAll();
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond);

// The same, on a data directory that already holds the student's database (every launch after the
// first): the store is opened and checked, not created.
void BM_ColdStartWithTheStudentsData(benchmark::State& state) {
    quorvel_native_start();
    stage::automation::SessionOptions options;
    options.dataDir = (std::filesystem::temp_directory_path() / ("quorvel-start-bench-" + std::to_string(getpid())))
                          .string();
    { stage::automation::Session first(options); first.launch(); }
    for (auto _ : state) {
        stage::automation::Session session(options);
        session.launch();
        stage::TextureCache::getInstance()->removeAll();
    }
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_ColdStartWithTheStudentsData)->Unit(benchmark::kMillisecond);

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
    state.counters["drawCalls"] = stage::Renderer::getInstance()->drawCalls();
}
BENCHMARK(BM_MainPageFrame)->Unit(benchmark::kMicrosecond);

// The main page's frame as the bare draw calls: what the engine itself adds is the difference.
void BM_MainPageFrameStraightToSdl(benchmark::State& state) {
    quorvel_native_start();
    stage::automation::Session session;
    session.launch();
    stage::automation::Driver driver;
    std::vector<stage::Renderer::DrawCommand> commands;
    stage::Renderer& renderer = *stage::Renderer::getInstance();
    renderer.setRecorder(&commands);
    driver.frames(1);
    renderer.setRecorder(nullptr);
    SDL_Renderer* sdl = renderer.sdl();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const auto& c : commands) {
            SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
            SDL_RenderSetClipRect(sdl, clip.w > 0 ? &clip : nullptr);
            SDL_FRect dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
            if (!c.texture) {
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(sdl, &dst);
                continue;
            }
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_SetTextureBlendMode(c.texture, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            if (c.flip)
                SDL_RenderCopyExF(sdl, c.texture, nullptr, &dst, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(c.flip));
            else
                SDL_RenderCopyF(sdl, c.texture, nullptr, &dst);
        }
        SDL_RenderPresent(sdl);
    }
    state.counters["drawCalls"] = double(commands.size());
}
BENCHMARK(BM_MainPageFrameStraightToSdl)->Unit(benchmark::kMicrosecond);

}  // namespace
