/*
 * Lets screens reach each other through a table of routes, so none needs to include another.
 * `install` has to run before the first move, since a way without a route only logs a warning and
 * gives nullptr. The functions return a scene and do not show it; `go` does that. Items of the
 * wrong-answer book and of today's review share one path, which finds the kind by its section
 * letter.
 */
#include "shell/Navigation.h"

#include <utility>

#include "bank/ReviewWalk.h"
#include "base/Log.h"
#include "scene/Director.h"

namespace navigation {

namespace {
Routes routes;

// The arguments pass by reference: a kind is known by its address.
template <class Route, class... Args>
stage::Scene* follow(Route route, const char* name, Args&&... args) {
    if (route) return route(std::forward<Args>(args)...);
    stage::logWarning("navigation: no way to %s yet; staying", name);
    return nullptr;
}
}  // namespace

void install(const Routes& installed) {
    // The whole table is replaced, so a later call must bring every route again, not just the
    // changed ones.
    routes = installed;
}

stage::Scene* mainPage() {
    return follow(routes.mainPage, "the main page");
}

stage::Scene* practiceList() {
    return follow(routes.practiceList, "the paper list");
}

stage::Scene* testList() {
    return follow(routes.testList, "the test list");
}

stage::Scene* records() {
    return follow(routes.records, "the records");
}

stage::Scene* statistics() {
    return follow(routes.statistics, "the statistics");
}

stage::Scene* wrongBook() {
    return follow(routes.wrongBook, "the wrong-answer book");
}

stage::Scene* currentList() {
    return follow(routes.currentList, "the 新题型 list");
}

stage::Scene* practice(const SectionKind& kind, int paperId) {
    return follow(routes.practice, "a practice frame", kind, paperId);
}

stage::Scene* practiceItem(const SectionKind& kind, int paperId, int number, stage::Scene* (*back)()) {
    return follow(routes.practiceItem, "an item", kind, paperId, number, back);
}

stage::Scene* test(const SectionKind* kind) {
    return follow(routes.test, "a test", kind);
}

namespace {
stage::Scene* itemScene(int paperId, char section, int number, stage::Scene* (*back)()) {
    // An unknown letter leads back to the book, while a known one without a route gives nullptr.
    if (const SectionKind* kind = sectionKinds::byLetter(section))
        return follow(routes.practiceItem, "a book item", *kind, paperId, number, back);
    stage::logWarning("错题本: no section '%c' (paper %d); staying in the book", section, paperId);
    return wrongBook();
}
}  // namespace

stage::Scene* bookItem(int paperId, char section, int number) {
    return itemScene(paperId, section, number, &wrongBook);
}

stage::Scene* reviewNext() {
    ReviewEntry item;
    if (!ReviewWalk::next(item)) return wrongBook();
    // Passing this function as `back` is what drives the review: leaving an item asks for the
    // next. With two items left, this call opens the first, its back the second, and the back of
    // that the book.
    return itemScene(item.paperId, item.section, item.number, &reviewNext);
}

void go(stage::Scene* scene) {
    // A null scene leaves the running one in place, so results can be passed in unchecked.
    if (scene) stage::Director::getInstance()->replaceScene(scene);
}

}  // namespace navigation
