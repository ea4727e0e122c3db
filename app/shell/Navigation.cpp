#include "shell/Navigation.h"

#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "test/RecordFrame.h"
#include "test/TestList.h"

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

}  // namespace navigation
