// Every tag and z-order the screens give their children and scenes, and that tests look them up by.
// A tag only has to be unique among its siblings, so some numbers serve under two names.
#pragma once
#include "bank/SectionKind.h"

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

    // The screen layer among its scene's children, at z 1: a practice frame under its kind's tag.
    // 20001 is also the tag of the test frame and of the records screen, so a frame is never known
    // by its tag alone.
    SceneA = kSectionA.sceneTag,
    SceneB = kSectionB.sceneTag,
    SceneC = kSectionC.sceneTag,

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

// The z-orders of what opens over a screen, lowest first. Within a screen its own parts stand
// from 0 to 7 (bars, buttons, labels); a page's content from 0 to 6 in its scroll view.
enum class Z : int {
    MenuCover = 20,  // a frame's menu panel over its modal cover
    MenuPanel = 21,
    Progress = 22,      // this sitting's marks and score, just over the menu panel (an addition)
    BookButton = 26,    // 错题本 in the records' bar, over the chart and under the cover (an addition)
    StatsButton = 26,   // 学习统计 in the records' top bar, the same way (an addition)
    ConfirmCover = 30,  // the records' "Clear" question over its cover
    ConfirmPanel = 31,
    DirectionCover = 100,  // a frame's direction panel over its cover
    DirectionPanel = 101,

    // Additions above every panel of the screens: the intensive-listening panel on its frame,
    // and the user-data notice on the scene, over everything.
    StudyCover = 200,
    StudyPanel = 201,
    NoticeCover = 300,
    NoticePanel = 301,
};

constexpr int zOf(Z z) {
    return static_cast<int>(z);
}
