// The one notice the student gets when their records are not being kept as they should be (a
// damaged store set aside, a store that cannot be opened or written): a modal panel over whatever
// screen is showing, once per run, closed with "I see.". It changes nothing else on the screen.
#pragma once

class UserDataNotice {
public:
    static constexpr int kCoverTag = 301;
    static constexpr int kCoverZ = 300;
    static constexpr int kPanelTag = 302;
    static constexpr int kPanelZ = 301;

    // Has the settings store report its troubles here; a launch is a new run, told afresh.
    static void install();
    // Shows the notice at the start of the next frame, on the scene running then, unless it has
    // been shown in this run already.
    static void request();
    // The same, for a working copy of the question database that could not be made.
    static void requestForCopy();
};
