// The app's sound manager: interface effects gated by the persisted "Effect" switch, and the one
// background-music channel that plays the listening material. Static operations only.
#pragma once

class MusicManage {
public:
    static bool isEffectOpen();
    static void openEffect();
    static void closeEffect();
    static void effectAllPreload();

    // The effect id, or 0 when the switch is off or the file does not exist.
    static unsigned int playEffectByName(const char* name);
    static void pauseEffectById(unsigned int id);
    static void resumeEffectById(unsigned int id);
    static void stopEffectById(unsigned int id);
    static void stopAllEffect();

    // Plays once, replacing the current music; a missing file leaves the current music alone.
    static void playBackMusicByName(const char* name);
    static void pauseBackMusic();
    static void resumeBackMusic();
    // Keeps the music's data loaded, so playing the same file again starts without reloading.
    static void stopBackMusic();
};
