// The real app on a headless stage, driven through its screens by what a user sees: the running
// screen's name, texts to tap, list rows brought into view by dragging. Shared by the missing-assets
// runs and the monkey.
#pragma once
#include <memory>
#include <string>

#include "automation/Driver.h"
#include "scene/Node.h"
#include "ui/ListView.h"

namespace robust {

class RunningApp {
public:
    // Creates the app object once per process and launches it on a fresh session.
    explicit RunningApp(const stage::automation::SessionOptions& options);
    ~RunningApp();

    stage::automation::Driver& driver() { return driver_; }

    // "MainPage", "ListVek", "ModeA_frame" … "TestList", "TestFrame", "RecordFrame"; "" with no screen.
    static std::string screen();
    static stage::Node* screenLayer();
    // The list view of the running screen, or null.
    static stage::ui::ListView* listView();
    // The visible text `text` on the running scene, topmost first.
    static stage::Node* visibleText(const std::string& text);

    // Taps the visible text; false when nothing shows it.
    bool tapText(const std::string& text);
    // Drags the list until its item lies inside the list's window, then taps it; false if it never does.
    bool tapListItem(long index);
    // Taps, then lets the scene replacement it asks for take effect.
    void tap(stage::Vec2 at);

private:
    std::unique_ptr<stage::automation::Session> session_;
    stage::automation::Driver driver_;
};

}  // namespace robust
