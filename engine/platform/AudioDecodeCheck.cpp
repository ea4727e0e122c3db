/*
 * Finds out whether SDL_mixer can load a music file and how long it plays, and remembers each
 * answer. decodes() first goes through open(), which starts audio on the first call and tries only
 * once; the destructor undoes that start only if it succeeded.
 */
#include "platform/AudioDecodeCheck.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/Log.h"

namespace stage {

DecodeCheck::~DecodeCheck() {
    if (state_ != State::Open) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DecodeCheck::decodes(const std::string& path, std::string& reason, double& seconds) {
    seconds = 0;
    if (!open()) return true;
    struct stat st;
    std::string key = path;
    // A file changed on disk gets a new key and is decoded again; one that cannot be examined is
    // remembered by path alone.
    if (stat(path.c_str(), &st) == 0)
        key += "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    auto known = verdicts_.find(key);
    if (known == verdicts_.end()) {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        Verdict verdict;
        if (music) {
            // SDL_mixer reports an unknown length as a negative number, which becomes 0.
            verdict.seconds = std::max(0.0, Mix_MusicDuration(music));
            Mix_FreeMusic(music);
        } else {
            verdict.why = std::string("cannot be decoded: ") + Mix_GetError();
        }
        known = verdicts_.emplace(key, verdict).first;
    }
    reason = known->second.why;
    seconds = known->second.seconds;
    return reason.empty();
}

bool DecodeCheck::open() {
    if (state_ == State::Closed) {
        // Set before anything can fail, so every early way out is final and later calls do not try
        // again.
        state_ = State::Failed;
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return false;  // someone else's device
        // The dummy driver for this one start only; the hint goes back to what the user set.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        Mix_Init(MIX_INIT_MP3);
        if (started && Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 2048) == 0) {
            state_ = State::Open;
        } else {
            logWarning("audio: no decoder without a device (%s); music files are only checked for reading",
                       started ? Mix_GetError() : SDL_GetError());
            Mix_Quit();
            if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    return state_ == State::Open;
}

}  // namespace stage
