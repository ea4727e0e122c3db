/*
 * Passes sound requests on to the audio engine and keeps no state of its own: the switch lives in
 * the settings store, the playback in the engine. The switch is read at each effect played and
 * does not touch the background music. An effect's id is what pauses, resumes or stops it later.
 */
#include "shell/MusicManage.h"

#include "base/Log.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"

namespace {
const char kEffectKey[] = "Effect";
const char* const kPreloadList[] = {"menuselected.mp3", "touch.mp3", "zhan.wav"};

stage::AudioEngine& audio() {
    return *stage::AudioEngine::getInstance();
}

bool exists(const char* name) {
    // The null test must come first, so that a null name never reaches the file lookup.
    return name && stage::FileUtils::getInstance()->isFileExist(name);
}
}  // namespace

bool MusicManage::isEffectOpen() {
    // Until a choice has been stored, effects count as on.
    return stage::SettingsStore::getInstance()->getBoolForKey(kEffectKey, true);
}

void MusicManage::openEffect() {
    stage::log("音效可以播放");
    stage::SettingsStore::getInstance()->setBoolForKey(kEffectKey, true);
}

void MusicManage::closeEffect() {
    stage::log("音效不能播放");
    // Only later plays are refused; an effect already sounding is not stopped here.
    stage::SettingsStore::getInstance()->setBoolForKey(kEffectKey, false);
}

void MusicManage::effectAllPreload() {
    // Preloading ignores the switch, and resolves names as playEffectByName does, so both give the
    // engine the same path.
    for (const char* name : kPreloadList)
        audio().preloadEffect(stage::FileUtils::getInstance()->fullPathForFilename(name));
    audio().setEffectsVolume(1.0f);
}

unsigned int MusicManage::playEffectByName(const char* name) {
    if (!isEffectOpen() || !exists(name)) return 0;
    return audio().playEffect(stage::FileUtils::getInstance()->fullPathForFilename(name), false, 1.0f, 0.0f,
                              1.0f);
}

void MusicManage::pauseEffectById(unsigned int id) {
    // 0 is what a refused play returns, so callers can pass that result on without testing it.
    if (id != 0) audio().pauseEffect(id);
}

void MusicManage::resumeEffectById(unsigned int id) {
    if (id != 0) audio().resumeEffect(id);
}

void MusicManage::stopEffectById(unsigned int id) {
    if (id != 0) audio().stopEffect(id);
}

void MusicManage::stopAllEffect() {
    audio().stopAllEffects();
}

void MusicManage::playBackMusicByName(const char* name) {
    if (exists(name)) audio().playBackgroundMusic(name, false);
}

void MusicManage::pauseBackMusic() {
    audio().pauseBackgroundMusic();
}

void MusicManage::resumeBackMusic() {
    audio().resumeBackgroundMusic();
}

void MusicManage::stopBackMusic() {
    audio().stopBackgroundMusic();
}
