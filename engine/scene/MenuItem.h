#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

// Something a menu can press: selected while a finger holds it, activated on release inside.
// The callback receives the item itself as the sender.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback);
    using Node::init;
    bool init(Callback itemCallback);
    const char* getTypeName() const override { return "MenuItem"; }

    void setCallback(Callback itemCallback) { callback = std::move(itemCallback); }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isSelected() const { return selectedNow; }

    virtual void selected() { selectedNow = true; }
    virtual void unselected() { selectedNow = false; }
    // Calls the callback when the item is enabled.
    virtual void activate();

    // The area that takes touches, in the parent's space.
    Rect rect() const { return getBoundingBox(); }

    MenuItem() = default;

private:
    Callback callback;
    bool enabled = true;
    bool selectedNow = false;
};

} // namespace engine
