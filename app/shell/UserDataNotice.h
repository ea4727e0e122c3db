// The one notice the student gets when their records are not being kept as they should be (a
// damaged store set aside, a store that cannot be opened or written): a modal panel over whatever
// screen is showing, once per run, closed with "I see.". It changes nothing else on the screen.
#pragma once
#include "shell/Tags.h"

class UserDataNotice {
public:
    static constexpr int kCoverTag = tagOf(Tag::NoticeCover);
    static constexpr int kCoverZ = zOf(Z::NoticeCover);
    static constexpr int kPanelTag = tagOf(Tag::NoticePanel);
    static constexpr int kPanelZ = zOf(Z::NoticePanel);

    // Has the settings store report its troubles here; a launch is a new run, told afresh.
    static void install();
    // Shows the notice at the start of the next frame, on the scene running then, unless it has
    // been shown in this run already.
    static void request();
    // The same, for a working copy of the question database that could not be made.
    static void requestForCopy();
};
