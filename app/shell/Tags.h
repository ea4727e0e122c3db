// Every tag the screens give their children and scenes, and that tests look them up by. A tag only
// has to be unique among its siblings, so some numbers serve under two names.
#pragma once

enum class Tag : int {
    // Children of a frame, the same in the practice frames and the test frame.
    ButtonMenu = 100,      // the menu of the bar buttons
    Cover = 101,           // the modal cover of whichever panel is open
    DirectionPanel = 102,  // the direction panel layer
    Loading = 103,         // the loading layer
    Page = 104,            // the question page
    MenuPanel = 105,       // the menu panel
    PositionMark = 106,    // the mark of the page now shown, in the menu panel
    Progress = 107,        // the marks and score of this sitting, over the menu panel

    // The records screen's confirmation panel, over the same cover as a frame's panels.
    ConfirmPanel = 102,
    // A question page's audio player, among the page's children.
    AudioPlayer = 101,

    // The screen layer among its scene's children, at z 1. 20001 is also the tag of the test frame
    // and of the records screen.
    SceneA = 10001,
    SceneB = 20001,
    SceneC = 30001,

    // Reserved for additions: the intensive-listening panel and the user-data notice.
    StudyCover = 201,
    StudyPanel = 202,
    ShadowRowScore = 203,  // the latest 跟读 score of a sentence, on its row of that panel
    NoticeCover = 301,
    NoticePanel = 302,
};

// The engine's tags are plain ints.
constexpr int tagOf(Tag tag) {
    return static_cast<int>(tag);
}
