// The audio player on a live scene, with the engine's virtual clock standing in for time and a small
// english.sqlite holding the lengths of the listening files.
#include "pages/AudioPlayer.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "platform/AudioEngine.h"
#include "scene/Sprite.h"
#include "shell/StageFixture.h"

namespace {

using stage::MusicState;

// Builds the database from the application's own schema file plus three rows of id, name and
// seconds. The ASSERT returns from this helper alone, so the calling SetUp carries on after a
// failure. The doubled quote in the SQL stores the name it's.
void buildQuestionDb(const std::string& path) {
    std::ifstream schemaFile(QUORVEL_SOURCE_DIR "/app/bank/english_schema.sql");
    std::stringstream schema;
    schema << schemaFile.rdbuf();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = schema.str() +
                      "INSERT INTO mp3 VALUES (1, 'name', 65), (2, 'silent', 3), (3, 'it''s', 7);"
                      "PRAGMA user_version = 1;";
    // An EXPECT does not return on failure, so the handle is still closed below.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class AudioPlayerTest : public StageFixture {
protected:
    // Images, sounds and database are written before the base SetUp, so they are in place when it
    // runs. The names "silent" and "it's" get a database row but no sound file, while "unknown"
    // gets a sound file but no row.
    void SetUp() override {
        for (const char* image : {"audio_play.png", "audio_stop.png", "audio_pause.png", "audio_resume.png"})
            assets.writeImage(image, 80, 80);
        assets.copyAsset("name.mp3", "200912C.mp3");  // longer than the stored 65 seconds
        assets.copyAsset("unknown.mp3", "200912C.mp3");
        buildQuestionDb(assets.path("english.sqlite"));
        StageFixture::SetUp();
    }

    // The fixed position (70, 430) is the origin that the layout tests add to their offsets. A
    // frame is run before returning, so callers get a player that is already on the running scene.
    AudioPlayer* addPlayer(const std::string& name) {
        AudioPlayer* player = AudioPlayer::createAudioPlayer(name);
        EXPECT_NE(player, nullptr);
        player->setPosition(70, 430);
        scene->addChild(player, 1);
        frame();
        return player;
    }
    // Taps a button and returns the clock reading at which it acted.
    static int64_t press(stage::MenuItem* item) {
        EXPECT_TRUE(item->isVisibleOnStage());
        tap(item);
        return stage::clock::nowMs();
    }
    static std::string elapsed(AudioPlayer* p) { return p->getElapsedLabel()->getString(); }

    // Bound when the fixture object is constructed, which is before SetUp runs.
    stage::AudioEngine& audio = *stage::AudioEngine::getInstance();
};

TEST(FormatTime, MinutesAndZeroPaddedSeconds) {
    // The cases sit on both sides of each change in the text: 9 to 10 ends the padding, 59 to 60
    // starts a minute. Minutes are not padded, so 65 gives "1:05".
    const std::pair<int, const char*> cases[] = {{0, "0:00"},  {9, "0:09"},  {10, "0:10"},  {59, "0:59"},
                                                 {60, "1:00"}, {65, "1:05"}, {600, "10:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(formattime(seconds), text) << seconds;
}

TEST_F(AudioPlayerTest, IdlePlayerShowsTheLengthAndOnlyThePlayButton) {
    AudioPlayer* p = addPlayer("name");
    EXPECT_EQ(p->getFileName(), "name.mp3");
    EXPECT_EQ(p->getTotalLabel()->getString(), "1:05");
    EXPECT_EQ(elapsed(p), "0:00");
    // Throughout these tests mode 1 is idle, 2 is playing and 3 is paused.
    EXPECT_EQ(p->btnMode(), 1);
    EXPECT_TRUE(p->getPlayItem()->isVisible());
    EXPECT_FALSE(p->getStopItem()->isVisible());
    EXPECT_FALSE(p->getPauseItem()->isVisible());
    EXPECT_FALSE(p->getResumeItem()->isVisible());
    // The elapsed time stands over the total, both right-aligned at x = 490 of the bar.
    EXPECT_GT(p->getElapsedLabel()->worldBounds().minY(), p->getTotalLabel()->worldBounds().minY());
    EXPECT_FLOAT_EQ(p->getElapsedLabel()->worldBounds().maxX(), 70 + 490);
    EXPECT_FLOAT_EQ(p->getTotalLabel()->worldBounds().maxX(), 70 + 490);
}

TEST_F(AudioPlayerTest, BarButtonsAndReadoutsSitWhereTheLayoutPutsThem) {
    AudioPlayer* p = addPlayer("name");
    const stage::Vec2 origin(70, 430);
    // The children are the bar, the menu holding the four buttons, and the two labels. This must
    // be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(p->getChildrenCount(), 4u);
    auto* bar = dynamic_cast<stage::Sprite*>(p->getChildren()[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getFile(), "p100.png");
    EXPECT_EQ(bar->getLocalZOrder(), 0);
    EXPECT_EQ(bar->getColor(), stage::Color3B(255, 255, 255));
    const stage::Rect bounds = bar->worldBounds();
    EXPECT_FLOAT_EQ(bounds.minX(), origin.x);
    EXPECT_FLOAT_EQ(bounds.minY(), origin.y);
    EXPECT_FLOAT_EQ(bounds.size.width, 500);
    EXPECT_FLOAT_EQ(bounds.size.height, 100);

    const stage::Color3B orange(246, 130, 31);
    const struct {
        stage::MenuItemImage* item;
        const char* image;
        float x;
    } buttons[] = {{p->getPlayItem(), "audio_play.png", 50},
                   {p->getStopItem(), "audio_stop.png", 150},
                   {p->getPauseItem(), "audio_pause.png", 250},
                   {p->getResumeItem(), "audio_resume.png", 350}};
    stage::Node* menu = p->getChildren()[1];
    EXPECT_EQ(menu->getLocalZOrder(), 1);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.image);
        EXPECT_EQ(b.item->getParent(), menu);
        // Button centres are offsets from the player's origin: Play belongs at (70 + 50, 430 + 50)
        // = (120, 480), and the others follow at steps of 100.
        EXPECT_EQ(stage::automation::centreOf(b.item), origin + stage::Vec2(b.x, 50));
        for (stage::Sprite* image : {b.item->getNormalImage(), b.item->getSelectedImage()}) {
            EXPECT_EQ(image->getFile(), b.image);
            EXPECT_EQ(image->getColor(), orange);
        }
    }

    // The total hangs from the bar's middle line, the elapsed time stands on it.
    for (stage::Label* label : {p->getTotalLabel(), p->getElapsedLabel()}) {
        EXPECT_EQ(label->getFontName(), "Arial");
        EXPECT_FLOAT_EQ(label->getFontSize(), 30);
        EXPECT_EQ(label->getColor(), orange);
        EXPECT_EQ(label->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(label->worldBounds().maxX(), origin.x + 490);
    }
    // Both labels touch the line y = 430 + 50 = 480, the total with its top edge and the elapsed
    // time with its bottom edge.
    EXPECT_FLOAT_EQ(p->getTotalLabel()->worldBounds().maxY(), origin.y + 50);
    EXPECT_FLOAT_EQ(p->getElapsedLabel()->worldBounds().minY(), origin.y + 50);
}

TEST_F(AudioPlayerTest, CountsThroughTheWholeFileAndReturnsToIdleOnlyPastItsLength) {
    AudioPlayer* p = addPlayer("name");
    stage::LogCapture log;
    // The later frame times are absolute clock readings counted from the moment the button acted,
    // so time spent on the tap itself does not shift them.
    int64_t start = press(p->getPlayItem());
    EXPECT_TRUE(log.contains("play"));
    EXPECT_EQ(p->btnMode(), 2);
    EXPECT_EQ(audio.musicName(), "name.mp3");
    for (int s = 0; s < 65; ++s) {
        // Sampling in the middle of each second shows that the readout cuts off fractions: at
        // 64500 ms it must still say "1:04", where rounding would give "1:05".
        frameAt(start + s * 1000 + 500);
        ASSERT_EQ(elapsed(p), formattime(s)) << s;
        ASSERT_EQ(p->btnMode(), 2) << s;
    }
    frameAt(start + 65000);
    EXPECT_EQ(elapsed(p), "1:05");
    EXPECT_EQ(p->btnMode(), 2) << "exactly the length does not end the run";
    // The end test is strictly greater than the length: 65000 ms still counts as playing, and one
    // millisecond more returns the bar to idle.
    frameAt(start + 65001);
    EXPECT_EQ(p->btnMode(), 1);
    EXPECT_EQ(elapsed(p), "0:00");
    EXPECT_EQ(p->getTotalLabel()->getString(), "1:05");
    // Reaching the stored length resets the bar without stopping the engine; the sound file is
    // longer than 65 seconds, so it is still playing.
    EXPECT_EQ(audio.musicState(), MusicState::Playing) << "the music runs out by itself";
}

TEST_F(AudioPlayerTest, PausedTimeDoesNotCount) {
    AudioPlayer* p = addPlayer("name");
    int64_t start = press(p->getPlayItem());
    frameAt(start + 10200);
    EXPECT_EQ(elapsed(p), "0:10");
    int64_t paused = press(p->getPauseItem());
    EXPECT_EQ(p->btnMode(), 3);
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    frameAt(paused + 30000);
    EXPECT_EQ(elapsed(p), "0:10");
    int64_t resumed = press(p->getResumeItem());
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    // About 10.2 s before the pause and 5 s after the resume make 15.2 s, hence "0:15". Counting
    // the 30 s pause as well would give "0:45".
    frameAt(resumed + 5000);
    EXPECT_EQ(elapsed(p), "0:15");
}

TEST_F(AudioPlayerTest, StopWhilePausedThenPlayStartsFromTheBeginning) {
    AudioPlayer* p = addPlayer("name");
    stage::LogCapture log;
    int64_t start = press(p->getPlayItem());
    frameAt(start + 20500);
    press(p->getPauseItem());
    press(p->getStopItem());
    EXPECT_EQ(p->btnMode(), 1);
    EXPECT_EQ(elapsed(p), "0:00");
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);

    start = press(p->getPlayItem());
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);
    frameAt(start + 1500);
    EXPECT_EQ(elapsed(p), "0:01");
    // The last condition searches on from the stop line, so it needs a second "play" logged after
    // the stop and cannot be met by the first one.
    int play = log.indexOf("play"), pause = log.indexOf("pause"), stop = log.indexOf("stop");
    EXPECT_TRUE(play >= 0 && play < pause && pause < stop && log.indexOf("play", stop) > stop);
}

TEST_F(AudioPlayerTest, PauseFromOutsideOnlyActsOnAPlayingPlayer) {
    AudioPlayer* p = addPlayer("name");
    stage::LogCapture log;
    p->callback_pause(nullptr);
    EXPECT_EQ(p->btnMode(), 1);
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);

    int64_t start = press(p->getPlayItem());
    frameAt(start + 3000);
    p->callback_pause(nullptr);
    EXPECT_EQ(p->btnMode(), 3);
    frameAt(start + 8000);
    // This call arrives while the player is already paused, 5 s after the first one. It must
    // neither log again nor touch the stored time: 3 s played plus 1 s after the resume gives the
    // "0:04" below.
    p->callback_pause(nullptr);
    EXPECT_EQ(p->btnMode(), 3);
    EXPECT_EQ(log.count("pause"), 1);
    EXPECT_EQ(p->getTotalLabel()->getString(), "1:05");

    int64_t resumed = press(p->getResumeItem());
    frameAt(resumed + 1000);
    EXPECT_EQ(elapsed(p), "0:04") << "a second pause must not fold time in again";
}

TEST_F(AudioPlayerTest, ElapsedTimeSurvivesTheClockWrappingAround32Bits) {
    int64_t wrap = int64_t(1) << 32;
    // Moves the clock to 2500 ms before the next multiple of 2^32 ms. The 5200 ms run therefore
    // crosses that multiple, where a time kept in 32 bits would start again from zero.
    frameAt(((stage::clock::nowMs() / wrap) + 1) * wrap - 2500);
    AudioPlayer* p = addPlayer("name");
    int64_t start = press(p->getPlayItem());
    frameAt(start + 5200);
    EXPECT_EQ(elapsed(p), "0:05");
    EXPECT_EQ(p->btnMode(), 2);
}

TEST_F(AudioPlayerTest, WithoutALengthThePlayerReturnsToIdleAtOnce) {
    AudioPlayer* p = addPlayer("unknown");
    EXPECT_EQ(p->getTotalLabel()->getString(), "0:00");
    int64_t start = press(p->getPlayItem());
    EXPECT_EQ(audio.musicName(), "unknown.mp3");
    // With no row for this name the length is 0, so 1 ms is already past the end. The bar goes
    // idle while the engine plays on.
    frameAt(start + 1);
    EXPECT_EQ(p->btnMode(), 1);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
}

TEST_F(AudioPlayerTest, AMissingFilePlaysNothingButStillCounts) {
    AudioPlayer* p = addPlayer("silent");
    EXPECT_EQ(p->getTotalLabel()->getString(), "0:03");
    int64_t start = press(p->getPlayItem());
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    // The count follows the clock and the stored 3 seconds, not the engine: 2500 ms shows "0:02",
    // and 3001 ms is past the end.
    frameAt(start + 2500);
    EXPECT_EQ(elapsed(p), "0:02");
    frameAt(start + 3001);
    EXPECT_EQ(p->btnMode(), 1);
}

TEST_F(AudioPlayerTest, AQuoteInTheNameIsLookedUpAsText) {
    EXPECT_EQ(addPlayer("it's")->getTotalSeconds(), 7);
    // Pasted between quotes in a query, this text would turn the condition into one that holds for
    // every row. A total of 0 shows that it was compared as a plain name and matched none.
    EXPECT_EQ(addPlayer("x' or '1'='1")->getTotalSeconds(), 0);
}

}  // namespace
