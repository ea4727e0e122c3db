// The ways between the main page, the lists and the records screen. The practice and the test
// screens lead to each other only through these, each of which builds the screen's scene with its
// `createScene`; they are defined beside the application object, above both.
#pragma once

namespace stage {
class Scene;
}

namespace navigation {

stage::Scene* mainPage();
stage::Scene* practiceList();
stage::Scene* testList();
stage::Scene* records();
// The wrong-answer book, and one item of it in its practice frame ("Back" there returns to the book).
stage::Scene* wrongBook();
stage::Scene* bookItem(int paperId, char section, int number);
// 学习统计, from the records screen ("Back" there returns to it).
stage::Scene* statistics();
// Today's review: the next due item alone (its "Back", and "Next" where the frame has one, go on
// to the one after), and after the last the book with the walk's tally.
stage::Scene* reviewNext();

}  // namespace navigation
