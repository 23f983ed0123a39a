/*
 * Turns touches and keys into presses of the child items. Both routes work alike: going down picks
 * an item, retains it and selects it; coming up clears the held pointer, unselects the item and
 * activates it if it still qualifies. Touches and keys hold their items separately, in heldItem
 * and keyHeldItem, and leaving the scene drops both without firing. Focus is not stored here: it
 * is read from and written to the scene's FocusFrame, and counts as this menu's only while the
 * frame shows on one of its children.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/FocusFrame.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() {
    return createAutoreleased<Menu>();
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* menu = new (std::nothrow) Menu();
    if (menu == nullptr) {
        return nullptr;
    }
    if (!menu->initWithItems(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    setContentSize(SceneManager::getInstance().getWinSize());
    return true;
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    // Checked in full before anything is added, so a missing item leaves the others without a
    // parent.
    for (const MenuItem* item : items) {
        if (item == nullptr) {
            logWarning("Menu: an item is missing, no menu made");
            return false;
        }
    }
    if (!init()) {
        return false;
    }
    for (MenuItem* item : items) {
        addChild(item);
    }
    return true;
}

Menu::~Menu() {
    safeRelease(heldItem);
    safeRelease(keyHeldItem);
    for (auto& [name, item] : keyItems) {
        item->release();
    }
    // This runs before Node's destructor releases the listener, so the pointer is still valid
    // here.
    if (keyListener != nullptr) {
        // The listener outlives this menu only if someone else holds it; make it harmless then.
        keyListener->onKeyDown = nullptr;
        keyListener->onKeyUp = nullptr;
        keyListener->onKeyCancelled = nullptr;
    }
}

void Menu::onEnter() {
    Node::onEnter();
    // The listener stays with the node after onExit, so a menu that enters again reuses it instead
    // of adding a second.
    if (listener != nullptr) {
        return;
    }
    TouchListener* created = TouchListener::create();
    if (created == nullptr) {
        logError("Menu: no touch listener, the menu takes no touches");
        return;
    }
    // The dispatcher calls these only while this menu is running and holds the listener.
    created->setSwallowTouches(true);
    created->onTouchBegan = [this](Touch* touch) { return touchBegan(touch); };
    created->onTouchMoved = [this](Touch* touch) { touchMoved(touch); };
    created->onTouchEnded = [this](Touch* touch) { touchEnded(touch); };
    created->onTouchCancelled = [this](Touch* touch) { touchCancelled(touch); };
    addTouchListener(created);
    listener = created;
}

void Menu::onExit() {
    // A touch that was holding an item will not come back to this menu.
    if (MenuItem* item = takeHeldItem()) {
        item->unselected();
        item->release();
    }
    // Both held items are let go before the base class takes the children out of the scene.
    letGoOfKey(false);
    Node::onExit();
}

MenuItem* Menu::getItemAt(Vec2 menuPoint) const {
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item != nullptr && item->isVisible() && item->isEnabled() &&
            item->rect().containsPoint(menuPoint)) {
            return item;
        }
    }
    return nullptr;
}

MenuItem* Menu::getSelectedItem() const {
    // Null also while the finger has slid off: the item is still held then, but no longer
    // selected.
    return heldItem != nullptr && heldItem->isSelected() ? heldItem : nullptr;
}

bool Menu::isShownWithAncestors() const {
    // isVisible covers one node only, so a hidden layer above the menu has to be found by walking
    // up to the root.
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Menu::isUnderTouch(const MenuItem* item, const Touch* touch) const {
    // The parent is compared because the item may have been removed from the menu while the finger
    // was down. The touch is converted to the menu's space, where item boxes are measured.
    return item->getParent() == this && item->isVisible() && item->isEnabled() &&
           item->rect().containsPoint(convertToNodeSpace(touch->getLocation()));
}

MenuItem* Menu::takeHeldItem() {
    MenuItem* item = heldItem;
    heldItem = nullptr;
    return item;
}

bool Menu::touchBegan(Touch* touch) {
    // Returning false leaves the touch unclaimed; true claims it, and the retained item then waits
    // for the move, end or cancel.
    if (heldItem != nullptr || !isShownWithAncestors()) {
        return false;
    }
    MenuItem* item = getItemAt(convertToNodeSpace(touch->getLocation()));
    if (item == nullptr) {
        return false;
    }
    item->retain();
    heldItem = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (heldItem == nullptr) {
        return;
    }
    // The item changes only when the finger crosses its edge, and only the item first touched
    // reacts: sliding onto a neighbour selects nothing.
    const bool inside = isUnderTouch(heldItem, touch);
    if (inside && !heldItem->isSelected()) {
        heldItem->selected();
    } else if (!inside && heldItem->isSelected()) {
        heldItem->unselected();
    }
}

void Menu::touchEnded(Touch* touch) {
    // Taken out of heldItem before activate, so a callback that removes this menu does not have
    // onExit release the item a second time. The reference taken in touchBegan keeps it alive
    // until the last line.
    MenuItem* item = takeHeldItem();
    if (item == nullptr) {
        return;
    }
    const bool inside = isUnderTouch(item, touch);
    item->unselected();
    if (inside) {
        item->activate();
    }
    item->release();
}

void Menu::touchCancelled(Touch*) {
    if (MenuItem* item = takeHeldItem()) {
        item->unselected();
        item->release();
    }
}

} // namespace engine

namespace engine {

bool Menu::canPress(const MenuItem* item) const {
    // Checked when the key goes down and again when it comes up, since a bound item need not be a
    // child of this menu and can be disabled or removed in between.
    return item != nullptr && item->getParent() == this && item->isRunning() && item->isVisible() &&
           item->isEnabled() && isShownWithAncestors();
}

std::vector<MenuItem*> Menu::pressableItems() const {
    std::vector<MenuItem*> items;
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (canPress(item)) {
            items.push_back(item);
        }
    }
    return items;
}

KeyListener* Menu::keys() {
    // Made on the first call that needs it, so a menu that uses no keys has no key listener.
    if (keyListener != nullptr) {
        return keyListener;
    }
    keyListener = KeyListener::create();
    if (keyListener == nullptr) {
        logError("Menu: no key listener, the menu takes no keys");
        return nullptr;
    }
    // The dispatcher calls these only while this menu is running and holds the listener.
    keyListener->setSwallowKeys(true);
    keyListener->onKeyDown = [this](const KeyEvent& key) { return keyDown(key); };
    keyListener->onKeyUp = [this](const KeyEvent&) { letGoOfKey(true); };
    keyListener->onKeyCancelled = [this](const KeyEvent&) { letGoOfKey(false); };
    addKeyListener(keyListener);
    return keyListener;
}

void Menu::bindKey(const std::string& keyName, MenuItem* item) {
    if (item == nullptr || keys() == nullptr) {
        return;
    }
    // Retained before the old item is released, so binding a key again to the same item cannot
    // destroy it.
    item->retain();
    auto [place, added] = keyItems.emplace(keyName, item);
    if (!added) {
        place->second->release();
        place->second = item;
    }
}

void Menu::bindFocusKeys(const std::string& previousKey, const std::string& nextKey) {
    if (keys() != nullptr) {
        previousFocusKey = previousKey;
        nextFocusKey = nextKey;
    }
}

void Menu::bindPressFocusedKey(const std::string& keyName) {
    if (keys() != nullptr) {
        pressFocusedKeys.push_back(keyName);
    }
}

void Menu::setKeysEnabled(bool on) {
    if (keys() == nullptr) {
        return;
    }
    keyListener->setEnabled(on);
    if (!on && getFocusedItem() != nullptr) {
        // find cannot return null here: getFocusedItem gave an item, which it does only when the
        // scene has a frame.
        FocusFrame::find(this)->follow(nullptr);
    }
}

MenuItem* Menu::getFocusedItem() const {
    const FocusFrame* frame = FocusFrame::find(this);
    if (frame == nullptr || !frame->isShowing()) {
        return nullptr;
    }
    auto* item = dynamic_cast<MenuItem*>(frame->getTarget());
    return item != nullptr && item->getParent() == this ? item : nullptr;
}

void Menu::setFocusedItem(MenuItem* item) {
    if (FocusFrame* frame = FocusFrame::obtain(this)) {
        frame->follow(item);
    }
}

bool Menu::moveFocus(int step) {
    const std::vector<MenuItem*> items = pressableItems();
    if (items.empty()) {
        return false;
    }
    // When none of these items has the focus, getFocusedItem gives null or an item outside the
    // list, the search fails and the first item is taken whatever the step.
    const auto focused = std::find(items.begin(), items.end(), getFocusedItem());
    std::size_t next = 0;
    if (focused != items.end()) {
        // Signed arithmetic, so a step back from 0 gives -1 and is clamped to 0. With three items
        // and the focus on index 2, a step of 1 gives 3, clamped to 2.
        const long moved = static_cast<long>(focused - items.begin()) + step;
        next = static_cast<std::size_t>(std::clamp(moved, 0L, static_cast<long>(items.size()) - 1));
    }
    setFocusedItem(items[next]);
    // False when no frame could be obtained, so the key is then not claimed.
    return FocusFrame::find(this) != nullptr;
}

bool Menu::keyDown(const KeyEvent& key) {
    if (auto bound = keyItems.find(key.getName()); bound != keyItems.end()) {
        // An item binding takes precedence over focus keys of the same name, even when its item
        // cannot be pressed now.
        return pressWithKey(bound->second);
    }
    if (!previousFocusKey.empty() && key.getName() == previousFocusKey) {
        return moveFocus(-1);
    }
    if (!nextFocusKey.empty() && key.getName() == nextFocusKey) {
        return moveFocus(1);
    }
    if (std::find(pressFocusedKeys.begin(), pressFocusedKeys.end(), key.getName()) !=
        pressFocusedKeys.end()) {
        return pressWithKey(getFocusedItem());
    }
    return false;
}

bool Menu::pressWithKey(MenuItem* item) {
    if (!canPress(item)) {
        return false;
    }
    // A second key takes over from the first, whose item is unselected without firing. The test
    // above comes first, so a key that can press nothing leaves the held item alone.
    letGoOfKey(false);
    item->retain();
    keyHeldItem = item;
    item->selected();
    return true;
}

void Menu::letGoOfKey(bool fire) {
    MenuItem* item = keyHeldItem;
    // Cleared before activate, so a callback that makes the menu leave the scene finds no key-held
    // item to let go of again.
    keyHeldItem = nullptr;
    if (item == nullptr) {
        return;
    }
    item->unselected();
    if (fire && canPress(item)) {
        item->activate();
    }
    item->release();
}

} // namespace engine
