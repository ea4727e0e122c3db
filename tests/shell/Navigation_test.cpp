// The ways between screens: each follows the route the application installed, a kind reaches its
// route as itself (frames know their kind by address), a way with no route yet stays where it is
// and says so, and a book item of no known kind stays in the book.
#include "shell/Navigation.h"

#include "base/Log.h"
#include "shell/StageFixture.h"

namespace {

struct Seen {
    static inline const SectionKind* kind = nullptr;
    static inline int paper = 0, number = 0, books = 0;
    static inline stage::Scene* (*back)() = nullptr;
};

stage::Scene* book() {
    ++Seen::books;
    return stage::Scene::create();
}

stage::Scene* item(const SectionKind& kind, int paper, int number, stage::Scene* (*back)()) {
    Seen::kind = &kind;
    Seen::paper = paper;
    Seen::number = number;
    Seen::back = back;
    return stage::Scene::create();
}

class NavigationTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        Seen::kind = nullptr;
        Seen::books = 0;
    }
    void TearDown() override {
        navigation::install({});
        StageFixture::TearDown();
    }
};

TEST_F(NavigationTest, WithoutRoutesEveryWayStaysAndSaysSo) {
    navigation::install({});
    stage::LogCapture log;
    EXPECT_EQ(navigation::mainPage(), nullptr);
    EXPECT_EQ(navigation::practice(kSectionB, 201406), nullptr);
    navigation::go(navigation::records());
    frame();
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(log.contains("navigation: no way to the records yet; staying"));
}

TEST_F(NavigationTest, ABookItemReachesItsKindsRouteAndReturnsToTheBook) {
    navigation::install({.wrongBook = &book, .practiceItem = &item});
    ASSERT_NE(navigation::bookItem(201406, 'B', 2), nullptr);
    EXPECT_EQ(Seen::kind, &kSectionB);
    EXPECT_EQ(Seen::paper, 201406);
    EXPECT_EQ(Seen::number, 2);
    ASSERT_NE(Seen::back, nullptr);
    Seen::back();
    EXPECT_EQ(Seen::books, 1);
}

TEST_F(NavigationTest, ABookItemOfNoKnownKindStaysInTheBook) {
    navigation::install({.wrongBook = &book, .practiceItem = &item});
    stage::LogCapture log;
    EXPECT_NE(navigation::bookItem(201406, 'Q', 1), nullptr);
    EXPECT_EQ(Seen::kind, nullptr);
    EXPECT_EQ(Seen::books, 1);
    EXPECT_TRUE(log.contains("错题本: no section 'Q' (paper 201406); staying in the book"));
}

}  // namespace
