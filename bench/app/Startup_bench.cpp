// One frame of the main page, headless, beside two references from the same run: a full-frame
// opaque copy (the least a frame can cost on this renderer) and the same frame's draw calls issued
// straight to SDL_Renderer (what the engine adds). And how many frames a still main page draws.
// The process-level cold start is measured by tools/bench.sh against bench/bare_sdl.cpp.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "automation/Driver.h"
#include "main/AppDelegate.h"
#include "render/Renderer.h"
#include "scene/Director.h"

namespace {

stage::automation::Session* launchedApp() {
    quorvel_native_start();
    auto* session = new stage::automation::Session();
    session->launch();
    stage::automation::Driver().frames(2);
    return session;
}

// Every iteration draws: a frame is owed whenever something on the page changed.
void BM_MainPageFrame(benchmark::State& state) {
    std::unique_ptr<stage::automation::Session> session(launchedApp());
    stage::automation::Driver driver;
    for (auto _ : state) {
        stage::Director::getInstance()->setNeedsDraw();
        driver.frames(1);
    }
    state.counters["drawCalls"] = stage::Renderer::getInstance()->drawCalls();
}
BENCHMARK(BM_MainPageFrame)->Unit(benchmark::kMicrosecond);

void BM_FullFrameOpaqueCopy(benchmark::State& state) {
    std::unique_ptr<stage::automation::Session> session(launchedApp());
    SDL_Renderer* sdl = stage::Renderer::getInstance()->sdl();
    SDL_Surface* picture = stage::Renderer::getInstance()->readPixels();
    SDL_Texture* frame = SDL_CreateTextureFromSurface(sdl, picture);
    SDL_FreeSurface(picture);
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(sdl, nullptr);
    for (auto _ : state) {
        SDL_RenderCopy(sdl, frame, nullptr, nullptr);
        SDL_RenderPresent(sdl);
    }
    SDL_DestroyTexture(frame);
}
BENCHMARK(BM_FullFrameOpaqueCopy)->Unit(benchmark::kMicrosecond);

// The main page's frame as the bare draw calls: what the engine itself adds is the difference.
void BM_MainPageFrameStraightToSdl(benchmark::State& state) {
    std::unique_ptr<stage::automation::Session> session(launchedApp());
    stage::automation::Driver driver;
    std::vector<stage::Renderer::DrawCommand> commands;
    stage::Renderer& renderer = *stage::Renderer::getInstance();
    renderer.setRecorder(&commands);
    stage::Director::getInstance()->setNeedsDraw();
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
                SDL_SetRenderDrawBlendMode(sdl, c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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

// Ten seconds of the still main page on the virtual clock: frames ticked and drawn per second.
void BM_IdleMainPage(benchmark::State& state) {
    std::unique_ptr<stage::automation::Session> session(launchedApp());
    stage::automation::Driver driver;
    stage::Director* director = stage::Director::getInstance();
    double ticked = 0, drawn = 0, seconds = 0;
    for (auto _ : state) {
        unsigned t = director->frameCount(), d = director->drawnCount();
        driver.wait(10);
        ticked += director->frameCount() - t;
        drawn += director->drawnCount() - d;
        seconds += 10;
    }
    state.counters["ticked_per_s"] = ticked / seconds;
    state.counters["drawn_per_s"] = drawn / seconds;
}
BENCHMARK(BM_IdleMainPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
