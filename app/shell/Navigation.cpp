#include "shell/Navigation.h"

#include "bank/ReviewWalk.h"
#include "base/Log.h"
#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "test/RecordFrame.h"
#include "test/StatsScreen.h"
#include "test/TestList.h"
#include "test/WrongBookScreen.h"

namespace navigation {

stage::Scene* mainPage() {
    return MainPage::createScene();
}

stage::Scene* practiceList() {
    return ListVek::createScene();
}

stage::Scene* testList() {
    return TestList::createScene();
}

stage::Scene* records() {
    return RecordFrame::createScene();
}

stage::Scene* statistics() {
    return StatsScreen::createScene();
}

stage::Scene* wrongBook() {
    return WrongBookScreen::createScene();
}

namespace {
stage::Scene* itemScene(int paperId, char section, int number, stage::Scene* (*back)()) {
    switch (section) {
        case 'A':
            return ModeA_frame::createSceneForItem(paperId, number, back);
        case 'B':
            return ModeB_frame::createSceneForItem(paperId, number, back);
        case 'C':
            return ModeC_frame::createSceneForItem(paperId, back);
        default:
            stage::logWarning("错题本: no section '%c' (paper %d); staying in the book", section, paperId);
            return wrongBook();
    }
}
}  // namespace

stage::Scene* bookItem(int paperId, char section, int number) {
    return itemScene(paperId, section, number, &wrongBook);
}

stage::Scene* reviewNext() {
    ReviewEntry item;
    if (!ReviewWalk::next(item)) return wrongBook();
    return itemScene(item.paperId, item.section, item.number, &reviewNext);
}

}  // namespace navigation
