#include "shell/Navigation.h"

#include "base/Log.h"
#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "practice/PracticeFrames.h"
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
    if (const SectionKind* kind = sectionKinds::byLetter(section))
        return practiceItemScene(*kind, paperId, number, &wrongBook);
    stage::logWarning("错题本: no section '%c' (paper %d); staying in the book", section, paperId);
    return wrongBook();
}

}  // namespace navigation
