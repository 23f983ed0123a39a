#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class KeyEvent;
class KeyListener;
class MenuItem;
class Touch;
class TouchListener;

// A node covering the design space, anchored at its bottom left, that presses its items.
// Items are placed in the menu's own space. Once in the running scene the menu listens for
// touches and swallows those it claims: a touch that lands on a visible, enabled item. The item
// shows itself pressed while the finger is on it and fires when released on it. One finger at a
// time: another touch while one holds an item is left to the listeners behind.
//
// Keys (KeyDispatcher) press items too, once bound: a key bound to an item, or a key that presses
// the focused item, shows it pressed while the key is down and fires it when the key comes up,
// as a tap does. Focus keys move the scene's focus (FocusFrame) over the menu's items in the
// order of the children; the first of them shows it on the first item. Only items a tap could
// press take keys: visible, enabled, in a menu on show.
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

    void bindKey(const std::string& keyName, MenuItem* item);
    void bindFocusKeys(const std::string& previousKey, const std::string& nextKey);
    void bindPressFocusedKey(const std::string& keyName);
    // Off, the menu takes no key, and a focus on its items goes.
    void setKeysEnabled(bool on);
    // The focused item while the focus shows on it, else null.
    MenuItem* getFocusedItem() const;
    void setFocusedItem(MenuItem* item);
    // Moves the focus by a number of items, held at both ends; false when no item can take it.
    bool moveFocus(int step);
    // The item a key holds pressed now, or null.
    MenuItem* getKeyHeldItem() const { return keyHeldItem; }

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
    bool canPress(const MenuItem* item) const;
    std::vector<MenuItem*> pressableItems() const;
    KeyListener* keys();
    bool keyDown(const KeyEvent& key);
    bool pressWithKey(MenuItem* item);
    void letGoOfKey(bool fire);

    // The item the current touch began on, retained while the touch lasts.
    MenuItem* heldItem = nullptr;
    // Owned through the node's listener list.
    TouchListener* listener = nullptr;

    // Items by the key that presses them (retained).
    std::map<std::string, MenuItem*> keyItems;
    std::string previousFocusKey;
    std::string nextFocusKey;
    std::vector<std::string> pressFocusedKeys;
    // The item a key holds down, retained until the key comes up.
    MenuItem* keyHeldItem = nullptr;
    // Owned through the node's key listener list; made with the first binding.
    KeyListener* keyListener = nullptr;
};

} // namespace engine
