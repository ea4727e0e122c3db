// The home screen: the app's title and the three entries — paper practice, the daily test and the
// score records.
#pragma once
#include "scene/Node.h"

class MainPage : public stage::Layer {
public:
    static stage::Scene* createScene();
    static MainPage* create();

    void gotoListVek(stage::Ref* sender);
    void gotoTest(stage::Ref* sender);
    void gotoRecord(stage::Ref* sender);
    void ios_pingjia(stage::Ref* sender);
    void ios_email(stage::Ref* sender);

protected:
    bool init() override;

private:
    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
};
