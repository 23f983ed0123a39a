#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem;
class Touch;
class TouchListener;

// A node covering the design space, anchored at its bottom left, that presses its items.
// Items are placed in the menu's own space. Once in the running scene the menu listens for
// touches and swallows those it claims: a touch that lands on a visible, enabled item. The item
// shows itself pressed while the finger is on it and fires when released on it. One finger at a
// time: another touch while one holds an item is left to the listeners behind.
class Menu : public Node {
public:
    static Menu* create();
    // Nothing, with a log line, when one of the items is missing (its create() failed).
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);
    ~Menu() override;
    const char* getTypeName() const override { return "Menu"; }

    void onEnter() override;
    void onExit() override;

    // The first visible, enabled item (in the order of the children) whose box holds a point
    // of the menu's space, or null.
    MenuItem* getItemAt(Vec2 menuPoint) const;
    // The item a finger is on now, shown pressed; null otherwise.
    MenuItem* getSelectedItem() const;
    TouchListener* getTouchListener() const { return listener; }

    Menu() = default;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    bool isShownWithAncestors() const;
    bool isUnderTouch(const MenuItem* item, const Touch* touch) const;
    // Hands back the held item (still retained) and stops holding it.
    MenuItem* takeHeldItem();

    // The item the current touch began on, retained while the touch lasts.
    MenuItem* heldItem = nullptr;
    // Owned through the node's listener list.
    TouchListener* listener = nullptr;
};

} // namespace engine
