// The sound manager over the silent audio backend: the persisted effect switch, effects by id and
// the background-music channel that the audio player drives.
#include "shell/MusicManage.h"

#include <gtest/gtest.h>

#include "audio/TestAssets.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"

using stage::AudioEngine;
using stage::MusicState;

namespace {

// Each test calls the static MusicManage functions and then checks the outcome on the AudioEngine
// singleton they drive. The engine, file utilities, settings store, clock and log switch are
// shared by the whole process, so SetUp points them at this fixture's assets and TearDown undoes
// it; otherwise one test's state would leak into the next.
class MusicManageTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::logsink::setQuiet(true);
        // Music goes through the decoder even without a device, so the MP3s are real ones.
        for (const char* name : {"menuselected.mp3", "touch.mp3"}) assets.copyAsset(name, "touch.mp3");
        // Listening files are minutes long: none runs out while a test waits.
        for (const char* name : {"listen.mp3", "other.mp3"}) assets.copyAsset(name, "200912C.mp3");
        assets.write("zhan.wav", "silent backend: contents unused");
        stage::FileUtils::getInstance()->setAssetsDir(assets.dir());
        // The effect switch is saved in this store, so it must sit under the test's own assets
        // before any test reads the switch.
        stage::SettingsStore::getInstance()->setPath(assets.path("user.sqlite"));
        // With the virtual clock, playing time moves only when a test advances it, which is why
        // positions can be compared exactly.
        stage::clock::useVirtual(true);
        audio.init(true);
    }
    void TearDown() override {
        audio.shutdown();
        stage::clock::useVirtual(false);
        stage::SettingsStore::getInstance()->setPath("");
        stage::logsink::setQuiet(false);
    }

    TestAssets assets;
    AudioEngine& audio = *AudioEngine::getInstance();
};

TEST_F(MusicManageTest, EffectSwitchPersistsAcrossARestartAndGatesOnlyEffects) {
    EXPECT_TRUE(MusicManage::isEffectOpen()) << "on by default";
    stage::LogCapture log;
    MusicManage::closeEffect();
    EXPECT_TRUE(log.contains("音效不能播放"));
    // Reloading stands in for a restart: the answer that follows has to come from what closeEffect
    // saved.
    stage::SettingsStore::getInstance()->reload();
    EXPECT_FALSE(MusicManage::isEffectOpen());

    // The file exists, so the 0 here comes from the closed switch. Music started next still plays,
    // since the switch does not cover it.
    EXPECT_EQ(MusicManage::playEffectByName("touch.mp3"), 0u);
    MusicManage::playBackMusicByName("listen.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    MusicManage::pauseBackMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);

    MusicManage::openEffect();
    EXPECT_TRUE(log.contains("音效可以播放"));
    stage::SettingsStore::getInstance()->reload();
    EXPECT_TRUE(MusicManage::isEffectOpen());
    unsigned id = MusicManage::playEffectByName("touch.mp3");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(audio.effectState(id), MusicState::Playing);
}

TEST_F(MusicManageTest, MissingFilesPlayNothingAndAreNotLogged) {
    MusicManage::playBackMusicByName("listen.mp3");
    // Capturing starts after the good file is playing, so only the calls below count. The engine
    // logs a file it cannot load, so an empty log means the manager turned the missing names away
    // first.
    stage::LogCapture log;
    EXPECT_EQ(MusicManage::playEffectByName("missing.mp3"), 0u);
    EXPECT_EQ(MusicManage::playEffectByName(nullptr), 0u);
    MusicManage::playBackMusicByName("missing.mp3");
    MusicManage::playBackMusicByName(nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(audio.musicName(), "listen.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
}

TEST_F(MusicManageTest, EffectsAreControlledByIdAndIdZeroIsIgnored) {
    unsigned a = MusicManage::playEffectByName("touch.mp3");
    unsigned b = MusicManage::playEffectByName("zhan.wav");
    MusicManage::pauseEffectById(a);
    EXPECT_EQ(audio.effectState(a), MusicState::Paused);
    MusicManage::resumeEffectById(a);
    EXPECT_EQ(audio.effectState(a), MusicState::Playing);

    // 0 is what a refused play returns, so a caller may hand it back unchecked; neither running
    // effect may react.
    MusicManage::pauseEffectById(0);
    MusicManage::stopEffectById(0);
    EXPECT_EQ(audio.effectState(a), MusicState::Playing);
    EXPECT_EQ(audio.effectState(b), MusicState::Playing);

    MusicManage::stopEffectById(a);
    EXPECT_EQ(audio.effectState(a), MusicState::Stopped);
    EXPECT_EQ(audio.effectState(b), MusicState::Playing);
    MusicManage::stopAllEffect();
    EXPECT_EQ(audio.effectState(b), MusicState::Stopped);
}

TEST_F(MusicManageTest, PreloadSetsFullEffectsVolume) {
    // Starting from 0.25 shows that the preload itself raises the volume to 1.
    audio.setEffectsVolume(0.25f);
    stage::LogCapture log;
    MusicManage::effectAllPreload();
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    EXPECT_TRUE(log.lines().empty()) << "all three files are there";
}

TEST_F(MusicManageTest, BackgroundMusicPausesInPlaceAndStopKeepsItForTheNextPlay) {
    MusicManage::playBackMusicByName("listen.mp3");
    stage::clock::advance(10);
    MusicManage::pauseBackMusic();
    stage::clock::advance(30);
    MusicManage::resumeBackMusic();
    stage::clock::advance(5);
    // 10 seconds before the pause plus 5 after it; the 30 paused seconds do not count.
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 15);

    MusicManage::stopBackMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    MusicManage::playBackMusicByName("listen.mp3");
    // The same file starts over at 0 instead of going on from 15.
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);
    MusicManage::playBackMusicByName("other.mp3");
    EXPECT_EQ(audio.musicName(), "other.mp3");
}

}  // namespace
