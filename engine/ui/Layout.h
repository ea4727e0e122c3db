// A sized container widget, placed by its lower-left corner; it can clip its children to its rect.
#pragma once
#include "ui/Widget.h"

namespace stage::ui {

class Layout : public Widget {
public:
    static Layout* create();

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const override { return clipping_; }

    const char* typeName() const override { return "Layout"; }

protected:
    Layout() = default;
    bool init() override;

private:
    bool clipping_ = false;
};

}  // namespace stage::ui
