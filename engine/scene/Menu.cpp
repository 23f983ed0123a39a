#include "engine/scene/Menu.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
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
}

void Menu::onEnter() {
    Node::onEnter();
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
    return heldItem != nullptr && heldItem->isSelected() ? heldItem : nullptr;
}

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Menu::isUnderTouch(const MenuItem* item, const Touch* touch) const {
    return item->getParent() == this && item->isVisible() && item->isEnabled() &&
           item->rect().containsPoint(convertToNodeSpace(touch->getLocation()));
}

MenuItem* Menu::takeHeldItem() {
    MenuItem* item = heldItem;
    heldItem = nullptr;
    return item;
}

bool Menu::touchBegan(Touch* touch) {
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
    const bool inside = isUnderTouch(heldItem, touch);
    if (inside && !heldItem->isSelected()) {
        heldItem->selected();
    } else if (!inside && heldItem->isSelected()) {
        heldItem->unselected();
    }
}

void Menu::touchEnded(Touch* touch) {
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
