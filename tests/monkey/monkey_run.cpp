// monkey_run EVENTS SEED [--expect] [--dump FILE]: the app under a stream of EVENTS random events;
// prints how many it survived with every invariant intact, and the latest events when one breaks. The
// same seed gives the same run. --expect also fails a run that did not reach every screen, press the
// keys, open the intensive-listening panel, count answers and show the notice after a damaged store;
// --dump writes the final scene dump.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monkey/Monkey.h"
#include "robust/RunningApp.h"

int main(int argc, char** argv) {
    long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    long seed = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1;
    bool expect = false;
    std::string dumpPath;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--expect") expect = true;
        if (arg == "--dump" && i + 1 < argc) dumpPath = argv[++i];
    }
    if (events <= 0) {
        std::fprintf(stderr, "usage: %s EVENTS [SEED]\n", argv[0]);
        return 2;
    }
    stage::automation::SessionOptions options;
    // Drawing is nearly all the cost of a frame; a sixteenth of the pixels keeps long runs cheap,
    // and the design space, where every event lands, stays 640 × 960.
    options.width = 160;
    options.height = 240;
    options.seed = seed;
    robust::RunningApp app(options);
    monkey::Monkey monkey(app, static_cast<uint32_t>(seed));

    long survived = 0;
    for (; survived < events; ++survived) {
        if (!monkey.step()) {
            std::printf("monkey: event %ld of seed %ld broke an invariant: %s\nlatest events:\n",
                        survived + 1, seed, monkey.failure().c_str());
            for (const std::string& event : monkey.recent()) std::printf("  %s\n", event.c_str());
            break;
        }
    }
    std::string screens, pages, keys;
    for (const std::string& s : monkey.screensSeen()) screens += " " + s;
    for (const std::string& p : monkey.pagesSeen()) pages += " " + p;
    for (const std::string& k : monkey.keysPressed()) keys += " " + k;
    std::printf(
        "monkey: seed %ld, %ld of %ld events survived; screens:%s; pages:%s; keys:%s; panel open %ld "
        "frames; store damaged %d times, notice shown %ld frames; answers counted %ld, clears %d\n",
        seed, survived, events, screens.c_str(), pages.c_str(), keys.c_str(), monkey.panelFrames(),
        monkey.storeDamages(), monkey.noticeFrames(), monkey.answersCounted(), monkey.clears());
    if (!dumpPath.empty() && !app.driver().dump(dumpPath))
        std::printf("monkey: cannot write %s\n", dumpPath.c_str());
    if (survived != events) return 1;
    // --expect: what a run of this seed is known to reach, so a short run checks what it claims.
    if (expect) {
        std::string missing;
        for (const char* s : {"MainPage", "ListVek", "ModeA_frame", "ModeB_frame", "ModeC_frame", "TestList",
                              "TestFrame", "RecordFrame", "WrongBookScreen"})
            if (!monkey.screensSeen().count(s)) missing += std::string(" screen ") + s;
        for (const char* k : {"escape", "space", "tab", "left", "right", "ctrl+a", "ctrl+v", "wheel"})
            if (!monkey.keysPressed().count(k)) missing += std::string(" key ") + k;
        if (monkey.panelFrames() == 0) missing += " the intensive-listening panel";
        if (monkey.answersCounted() == 0) missing += " answers";
        if (monkey.storeDamages() > 0 && monkey.noticeFrames() == 0) missing += " the notice";
        if (!missing.empty()) {
            std::printf("monkey: the run did not reach:%s\n", missing.c_str());
            return 1;
        }
    }
    return 0;
}
