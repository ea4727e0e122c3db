/*
 * Hands navigation one table of factory functions, so it can open these screens by calling through
 * the table. Only function addresses are stored here: no screen is built until its entry is
 * called, and installing must come before the first such call.
 */
#include "main/Routes.h"

#include "practice/CurrentList.h"
#include "practice/ListVek.h"
#include "practice/MainPage.h"
#include "practice/PracticeFrames.h"
#include "shell/Navigation.h"
#include "test/RecordFrame.h"
#include "test/StatsScreen.h"
#include "test/TestFrame.h"
#include "test/TestList.h"
#include "test/WrongBookScreen.h"

void installRoutes() {
    navigation::install({
        .mainPage = &MainPage::createScene,
        .practiceList = &ListVek::createScene,
        .testList = &TestList::createScene,
        .records = &RecordFrame::createScene,
        .wrongBook = &WrongBookScreen::createScene,
        .currentList = &CurrentList::createScene,
        .statistics = &StatsScreen::createScene,
        .practice = &practiceScene,
        .practiceItem = &practiceItemScene,
        .test = &TestFrame::createTest,
    });
}
