// The home screen: the app's title and the three entries — paper practice, the daily test and the
// score records.
#pragma once
#include "shell/ScreenShell.h"

class MainPage : public ScreenShell {
public:
    static stage::Scene* createScene() { return makeScene<MainPage>(); }
    static MainPage* create() { return makeScreen<MainPage>(); }

    void gotoListVek(stage::Ref* sender);
    void gotoTest(stage::Ref* sender);
    void gotoRecord(stage::Ref* sender);
    void ios_pingjia(stage::Ref* sender);
    void ios_email(stage::Ref* sender);

protected:
    friend class ScreenShell;
    MainPage();
    bool build() override;
};
