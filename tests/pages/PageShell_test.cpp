// What the three pages share, on a live stage: the music stops when a page leaves, missing images
// do not break a page, and screenshots of real papers before and after answering.
#include <filesystem>

#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "pages/CuedAssets.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "pages/PageFixture.h"
#include "platform/AudioEngine.h"
#include "ui/EditBox.h"

namespace {

using stage::MusicState;

class PageShellTest : public PageFixture {
protected:
    // Bound when the fixture is constructed, before SetUp starts a stage, so it relies on the
    // engine being one object for the whole test.
    stage::AudioEngine& audio = *stage::AudioEngine::getInstance();

    // Plays the page's audio through its player, removes the page, and reports the music afterwards.
    MusicState removeWhilePlaying(PageShell* page, const std::string& file) {
        show(page);
        AudioPlayer* player = page->audioPlayer;
        EXPECT_EQ(player->getFileName(), file);
        driver.tap(stage::automation::centreOf(player->getPlayItem()));
        // Without proof that the music was playing first, finding it stopped after the removal
        // would show nothing.
        EXPECT_EQ(audio.musicState(), MusicState::Playing) << file;
        EXPECT_EQ(audio.musicName(), file);
        // The page takes its player with it, so player must not be used from here on; the result
        // is read from the engine and the scene dump.
        page->removeFromParent();
        driver.frames(1);
        EXPECT_NE(driver.dump().find("\"state\": \"stopped\""), std::string::npos);
        return audio.musicState();
    }
};

TEST_F(PageShellTest, RemovingAPageWhileItsAudioPlaysStopsTheMusic) {
    ModeA_ques a;
    a.audioSet = 200912;
    a.audioNo = 1;
    // File names are built from set, section and number, with a small "a" for Section A and
    // capitals for the others. Section C has no number, hence "200912C.mp3".
    EXPECT_EQ(removeWhilePlaying(ModeA_page::createPage(&a, false), "200912a1.mp3"), MusicState::Stopped);
    ModeB_ques b;
    b.audioSet = 200912;
    b.audioNo = 2;
    b.options.resize(2);
    b.answers = {1, 2};
    EXPECT_EQ(removeWhilePlaying(ModeB_page::createPage(&b, true), "200912B2.mp3"), MusicState::Stopped);
    ModeC_ques c;
    c.audioSet = 200912;
    c.blankTexts = {"one _____"};
    c.answers = {"x"};
    c.altAnswers = {"#"};
    EXPECT_EQ(removeWhilePlaying(ModeC_page::createPage(&c, false), "200912C.mp3"), MusicState::Stopped);
}

TEST_F(PageShellTest, ReplacingTheSceneStopsThePagesMusic) {
    ModeA_ques a;
    a.audioSet = 200912;
    a.audioNo = 3;
    AudioPlayer* player = show(ModeA_page::createPage(&a, false))->audioPlayer;
    driver.tap(stage::automation::centreOf(player->getPlayItem()));
    ASSERT_EQ(audio.musicState(), MusicState::Playing);
    // Here the page is never removed by hand and goes with its scene. The fixture's scene and
    // page_ pointers are not updated, so nothing after this may use them.
    director()->replaceScene(stage::Scene::create());
    driver.frames(2);
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
}

TEST_F(PageShellTest, PagesBuildAndAnswerWithoutTheirImages) {
    // The process id in the name keeps test processes running at the same time from sharing, or
    // deleting, each other's directory.
    std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("quorvel-noimages-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // Restarts the stage on the empty directory, so the pages have only the records made below to
    // build from.
    start(empty.string());
    ModeA_ques a;
    a.answer = 3;
    show(ModeA_page::createPage(&a, true));
    // Taps a fixed stage point instead of looking up a button: the option must react there even
    // with no image. The counter going to 1 proves the tap landed.
    driver.tap(stage::Vec2(320, 690));
    EXPECT_EQ(counts().doA, 1);
    page_->removeFromParent();

    ModeB_ques b;
    b.options.resize(2);
    b.answers = {1, 1};
    ModeB_page* pb = show(ModeB_page::createPage(&b, true));
    EXPECT_NE(pb, nullptr);
    pb->touchEvent(nullptr, stage::ui::Widget::TouchEventType::ENDED);  // no sender: ignored
    page_->removeFromParent();

    ModeC_ques c;
    c.blankTexts = {"a", "b"};
    ModeC_page* pc = show(ModeC_page::createPage(&c, true));
    // Unlike Section B, this page does not need a sender: an ENDED event submits it. Both blanks
    // count as done although the record has no answers.
    pc->touchEvent(nullptr, stage::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(counts().doC, 2);
    driver.frames(2);
    // The stage is shut down before its assets directory is deleted. TearDown resets the same
    // pointer again, which does nothing when it is empty.
    bare.reset();
    std::filesystem::remove_all(empty);
}

// Every section, in practice and in a test: once marked, a page tells how it went (once) and, when
// its listening file has cues, offers "逐句精听" right of the "听力原文" bar, at its height, over
// nothing of the block; without cues it offers nothing.
TEST_F(PageShellTest, AMarkedPageReportsOnceAndOffersTheDrillBesideTheTranscriptBar) {
    std::string assets = cued::makeAssets("pages", {"201312a1", "201312B1", "201312C"}, {"201312a2"});
    start(assets);
    struct Case {
        const char* name;
        bool test;
        bool cued;
    };
    for (Case c :
         {Case{"A", true, true}, Case{"A", false, false}, Case{"B", false, true}, Case{"C", true, true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.test ? " test" : " practice") + (c.cued ? "" : " uncued"));
        ModeA_ques a;
        a.answer = 2;
        a.audioSet = 201312;
        // Number 2 selects 201312a2, the name passed in the second list above, for which no drill
        // may be offered.
        a.audioNo = c.cued ? 1 : 2;
        ModeB_ques b;
        b.options.resize(2);
        // Answers count from one and buttons from zero, four to a row. Tapping 0 picks option 1 of
        // the first question, which is right; tapping 4 picks option 1 of the second, whose answer
        // is 3, so the report is {2, 1}.
        b.answers = {1, 3};
        b.audioSet = 201312;
        b.audioNo = 1;
        ModeC_ques cq;
        cq.blankTexts = {"a", "b"};
        cq.audioSet = 201312;
        PageShell* page = c.name[0] == 'A' ? show(ModeA_page::createPage(&a, c.test))
                          : c.name[0] == 'B'
                              ? static_cast<PageShell*>(show(ModeB_page::createPage(&b, c.test)))
                              : show(ModeC_page::createPage(&cq, c.test));
        ASSERT_NE(page, nullptr);
        std::vector<std::pair<int, int>> told;
        // The callback refers to a vector local to this pass of the loop, so the page has to be
        // removed before the pass ends.
        page->onMarked = [&told](int marked, int right) { told.emplace_back(marked, right); };
        EXPECT_EQ(label("逐句精听"), nullptr) << "nothing before the answer";
        if (c.name[0] == 'A') {
            tapContent(button(0));
        } else if (c.name[0] == 'B') {
            tapContent(button(0));
            tapContent(button(4));
        } else {
            static_cast<ModeC_page*>(page)->touchEvent(nullptr, stage::ui::Widget::TouchEventType::ENDED);
        }
        driver.frames(1);
        const std::pair<int, int> expected = c.name[0] == 'A'   ? std::pair{1, 0}
                                             : c.name[0] == 'B' ? std::pair{2, 1}
                                                                : std::pair{2, 0};
        // Comparing the whole list checks the numbers and also that the report came exactly once.
        EXPECT_EQ(told, (std::vector<std::pair<int, int>>{expected}));

        stage::Label* study = label("逐句精听");
        if (!c.cued) {
            EXPECT_EQ(study, nullptr);
            page_->removeFromParent();
            continue;
        }
        ASSERT_NE(study, nullptr);
        stage::Label* title = label("听力原文");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(study->getPositionY(), title->getPositionY()) << "at the bar's height";
        // The drill's button is recognised by sharing its centre with the caption, as its tag is
        // not known here.
        stage::ui::Button* studyButton = nullptr;
        for (stage::ui::Button* bt : contentOf<stage::ui::Button>())
            if (bt->getPosition() == study->getPosition()) studyButton = bt;
        ASSERT_NE(studyButton, nullptr);
        stage::Rect box = studyButton->getBoundingBox();
        EXPECT_GE(box.minX(), 250) << "right of the 200-point bar that starts at x 50";
        EXPECT_LE(box.maxX(), 640);
        EXPECT_LE(box.size.height, 64);
        // Strict comparisons mean that rectangles that merely touch do not overlap: one ending at
        // x 250 and one starting there pass.
        auto overlaps = [](const stage::Rect& p, const stage::Rect& q) {
            return p.minX() < q.maxX() && q.minX() < p.maxX() && p.minY() < q.maxY() && q.minY() < p.maxY();
        };
        for (stage::Label* l : contentOf<stage::Label>()) {
            // The drill's own caption lies on the button by design, and hidden labels cover
            // nothing, so both are left out.
            if (l != study && l != title && l->isVisible()) {
                EXPECT_FALSE(overlaps(l->getBoundingBox(), box)) << l->getString();
            }
        }
        page_->removeFromParent();
    }
    bare.reset();
    std::filesystem::remove_all(assets);
}

TEST_F(PageShellTest, ANullRecordGivesAnEmptyPage) {
    // show also runs a frame, so an empty page has to survive being drawn or updated as well as
    // being created.
    EXPECT_NE(show(ModeA_page::createPage(nullptr, false)), nullptr);
    EXPECT_NE(show(ModeB_page::createPage(nullptr, false)), nullptr);
    EXPECT_NE(show(ModeC_page::createPage(nullptr, false)), nullptr);
}

// Real papers: the pages before and after answering, for a person to look at.
class PageShotsTest : public PageShellTest {
protected:
    // Only the writing of the picture is asserted; its content is not compared with anything.
    void shot(const std::string& name) {
        driver.frames(1);
        EXPECT_TRUE(driver.shot(std::string(QUORVEL_SHOTS_DIR) + "/" + name + ".png"));
    }
    void shotBottom(const std::string& name) {
        scroll()->jumpToBottom();
        shot(name);
    }
};

TEST_F(PageShotsTest, SectionA) {
    auto items = ModeA_ques::getQuesBySet(201312);
    ASSERT_FALSE(items.empty());
    // items keeps ownership of the record, so it has to stay in scope as long as the page is used.
    ModeA_ques* q = items[0].get();
    show(ModeA_page::createPage(q, false));
    shot("A_before");
    // Tag 0 is right only when the answer is 1, so tag 1 is tapped in that case and tag 0 in all
    // others.
    int wrong = q->answer == 1 ? 1 : 0;
    driver.tap(stage::automation::centreOf(button(wrong)));
    shot("A_after");
    shotBottom("A_after_bottom");
}

TEST_F(PageShotsTest, SectionB) {
    auto sets = ModeB_ques::getQuesBySet(201312);
    ASSERT_FALSE(sets.empty());
    ModeB_ques* q = sets[0].get();
    // Prefers a set with three questions. The last such set wins, and the first set remains the
    // choice if there is none.
    for (const auto& s : sets)
        if (s->options.size() == 3) q = s.get();
    show(ModeB_page::createPage(q, false));
    shot("B_before");
    // The first question is answered wrongly and the rest correctly. answers[0] % 4 is the tag
    // after the right one, wrapping round: answer 2 (tag 1) gives tag 2 and answer 4 (tag 3) gives
    // tag 0.
    for (size_t i = 0; i < q->options.size(); ++i)
        tapContent(button(int(4 * i) + (i == 0 ? (q->answers[0] % 4) : q->answers[i] - 1)));
    // tapContent has moved the content to reach each button, so the view is put back before the
    // picture.
    scroll()->jumpToTop();
    shot("B_after");
    shotBottom("B_after_bottom");
}

TEST_F(PageShotsTest, SectionC) {
    auto q = ModeC_ques::getQuesBySet(201312);
    ASSERT_EQ(q->blankTexts.size(), 5u);
    show(ModeC_page::createPage(q.get(), false));
    shot("C_before");
    std::vector<stage::ui::EditBox*> all = contentOf<stage::ui::EditBox>();
    for (size_t i = 0; i < all.size(); ++i) {
        tapContent(all[i]);
        // One wrong blank among accepted answers puts both kinds of mark into the same picture.
        driver.type(i == 1 ? "wrong words" : q->answers[i]);
    }
    scroll()->jumpToTop();
    shot("C_typed");
    tapContent(contentOf<stage::ui::Button>().at(0));
    scroll()->jumpToTop();
    shot("C_after");
    scrollTo(label("听力原文"));
    shot("C_after_transcript");
    shotBottom("C_after_bottom");
}

}  // namespace
