// The one way between screens. Every move from one screen to another asks here for the next
// screen's scene; the screens themselves live in the libraries above this one, so the application
// installs the routes once at launch (before its first screen) and nothing here links upwards.
#pragma once
#include "bank/SectionKind.h"

namespace stage {
class Scene;
}

namespace navigation {

// Where each way leads: each makes the screen's scene with its `createScene`.
struct Routes {
    stage::Scene* (*mainPage)() = nullptr;
    stage::Scene* (*practiceList)() = nullptr;
    stage::Scene* (*testList)() = nullptr;
    stage::Scene* (*records)() = nullptr;
    stage::Scene* (*wrongBook)() = nullptr;
    // The paper list on its 新题型 side: the papers of today's exam format.
    stage::Scene* (*currentList)() = nullptr;
    stage::Scene* (*statistics)() = nullptr;
    // A kind's practice frame over a paper, from its first item.
    stage::Scene* (*practice)(const SectionKind& kind, int paperId) = nullptr;
    // One item alone in its kind's practice frame; "Back" there leads to `back`.
    stage::Scene* (*practiceItem)(const SectionKind& kind, int paperId, int number,
                                  stage::Scene* (*back)()) = nullptr;
    // The daily test of a kind, or (null) the random test.
    stage::Scene* (*test)(const SectionKind* kind) = nullptr;
};
void install(const Routes& routes);

// Each returns a fresh scene, or null (logged) before the routes are installed.
stage::Scene* mainPage();
stage::Scene* practiceList();
stage::Scene* testList();
stage::Scene* records();
stage::Scene* wrongBook();
stage::Scene* currentList();
stage::Scene* practice(const SectionKind& kind, int paperId);
stage::Scene* test(const SectionKind* kind);
// Item `number` of a paper alone in its kind's practice frame; "Back" there leads to `back`.
stage::Scene* practiceItem(const SectionKind& kind, int paperId, int number, stage::Scene* (*back)());
// The wrong-answer book's item in its practice frame ("Back" there returns to the book); an item
// of no known kind stays in the book.
stage::Scene* bookItem(int paperId, char section, int number);
// 学习统计, from the records screen ("Back" there returns to it).
stage::Scene* statistics();
// Today's review: the next due item alone (its "Back", and "Next" where the frame has one, go on
// to the one after), and after the last the book with the walk's tally.
stage::Scene* reviewNext();

// Makes `scene` the next one to run (from the next frame on); a null scene changes nothing.
void go(stage::Scene* scene);

}  // namespace navigation
