// monkey_run EVENTS SEED: the app under a stream of EVENTS random events; prints how many it
// survived with every invariant intact, and the latest events when one breaks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monkey/Monkey.h"
#include "robust/RunningApp.h"

int main(int argc, char** argv) {
    long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    long seed = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1;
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
    std::string screens, pages;
    for (const std::string& s : monkey.screensSeen()) screens += " " + s;
    for (const std::string& p : monkey.pagesSeen()) pages += " " + p;
    std::printf(
        "monkey: seed %ld, %ld of %ld events survived; screens:%s; pages:%s; answers counted %ld, "
        "clears %d\n",
        seed, survived, events, screens.c_str(), pages.c_str(), monkey.answersCounted(), monkey.clears());
    return survived == events ? 0 : 1;
}
