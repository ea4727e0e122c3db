#include "shell/Navigation.h"

#include "base/Log.h"
#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "test/RecordFrame.h"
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

stage::Scene* wrongBook() {
    return WrongBookScreen::createScene();
}

stage::Scene* bookItem(int paperId, char section, int number) {
    switch (section) {
        case 'A':
            return ModeA_frame::createSceneForItem(paperId, number, &wrongBook);
        case 'B':
            return ModeB_frame::createSceneForItem(paperId, number, &wrongBook);
        case 'C':
            return ModeC_frame::createSceneForItem(paperId, &wrongBook);
        default:
            stage::logWarning("错题本: no section '%c' (paper %d); staying in the book", section, paperId);
            return wrongBook();
    }
}

}  // namespace navigation
