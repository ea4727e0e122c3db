// The listening control above every question page: a 500 × 100 bar with play, stop, pause and resume
// buttons and the elapsed time over the file's total. It plays through the sound manager's
// background-music channel and counts elapsed time on the engine clock.
#pragma once
#include <cstdint>
#include <string>

#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Node.h"

// Whole seconds as "m:ss".
std::string formattime(int seconds);

class AudioPlayer : public stage::Node {
public:
    // The player for "<name>.mp3", idle, autoreleased and not yet added anywhere; null on failure.
    static AudioPlayer* createAudioPlayer(const std::string& name);
    static AudioPlayer* create();

    void initWithFilename(const std::string& name);
    // The length in whole seconds stored for the audio name (no extension), 0 without a row.
    int getSecondByFilename(const std::string& name);

    void callback_play(stage::Ref* sender);
    void callback_stop(stage::Ref* sender);
    // Also used from outside (the app going to the background): only a playing player reacts.
    void callback_pause(stage::Ref* sender = nullptr);
    void callback_resume(stage::Ref* sender);

    void setBtnMode_1();
    void setBtnMode_2();
    void setBtnMode_3();

    void initTime();
    void startTime();
    void pauseTime();

    // 1 idle, 2 playing, 3 paused: read from which buttons show.
    int btnMode() const;
    const std::string& getFileName() const { return fileName; }
    int getTotalSeconds() const { return totalSeconds; }
    int32_t getElapsedMs() const { return elapsedMs; }
    stage::Label* getTotalLabel() const { return totalLabel; }
    stage::Label* getElapsedLabel() const { return elapsedLabel; }
    stage::MenuItemImage* getPlayItem() const { return playItem; }
    stage::MenuItemImage* getStopItem() const { return stopItem; }
    stage::MenuItemImage* getPauseItem() const { return pauseItem; }
    stage::MenuItemImage* getResumeItem() const { return resumeItem; }

    const char* typeName() const override { return "AudioPlayer"; }
    void describe(stage::NodeInfo& info) const override;

protected:
    AudioPlayer() = default;
    bool init() override;

private:
    stage::MenuItemImage* makeButton(const char* image, float x, void (AudioPlayer::*callback)(stage::Ref*));
    void setButtons(bool play, bool stop, bool pause, bool resume);
    void step();

    std::string fileName;
    int totalSeconds = 0;
    stage::Label* totalLabel = nullptr;
    stage::Label* elapsedLabel = nullptr;
    stage::MenuItemImage* playItem = nullptr;
    stage::MenuItemImage* stopItem = nullptr;
    stage::MenuItemImage* pauseItem = nullptr;
    stage::MenuItemImage* resumeItem = nullptr;
    int32_t accumulatedMs = 0;
    int32_t startMs = 0;
    int32_t nowMs = 0;
    int32_t elapsedMs = 0;
};
