/*
 * Turns key names into the presses a finger would make on the current screen. keyDown translates
 * the name, finds the screen by its layer and lets that screen's handler act. Menu buttons and
 * keypad keys are held down until letGo, while level tiles, page arrows and highlight moves act at
 * once. One press at most is held, in heldItem or heldKeypad with its key in heldName, and keyDown
 * ends it before starting another.
 */
#include "host/KeyboardInput.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/RekenApp.h"
#include "game/RekenIntro.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenResult.h"
#include "game/RekenSelectLevel.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"
#include "host/KeyboardHighlight.h"

namespace {

// Apart from the mouse (0) and the fingers (1 and up) of the hosts.
constexpr int KEY_TOUCH_ID = -2;
constexpr int LEVELS = 90;
// Ten pages of three by three tiles, numbered row by row. COLUMNS also stands for the number of
// rows in moveOverLevels, so a page of another shape needs changes there too.
constexpr int TILES_PER_PAGE = 9;
constexpr int COLUMNS = 3;
constexpr int PAGES = LEVELS / TILES_PER_PAGE;
// Buttons are found at their places in design units, which the game sets exactly.
constexpr float PLACE_TOLERANCE = 0.5f;

// The running scene when it takes input: not while a transition runs or a new scene waits.
engine::Scene* acceptingScene() {
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    engine::Scene* scene = manager.getRunningScene();
    if (scene == nullptr || manager.getPendingScene() != nullptr || scene->isTransition()) {
        return nullptr;
    }
    return scene;
}

// Looks at the scene's direct children only and returns the first of the type, or null.
template <class T> T* layerOf(engine::Scene* scene) {
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<T*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

bool shownWithAncestors(const engine::Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

// What a tap could press: in the running scene, on show and enabled.
bool usable(const engine::MenuItem* item) {
    return item != nullptr && item->isRunning() && item->isEnabled() && shownWithAncestors(item);
}

// Converted through the node's ancestors, so it follows a node whose parent has moved.
engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

bool samePlace(engine::Vec2 a, engine::Vec2 b) {
    return std::fabs(a.x - b.x) <= PLACE_TOLERANCE && std::fabs(a.y - b.y) <= PLACE_TOLERANCE;
}

// The nearest point of the screen: where a finger would touch a node that is partly off it.
engine::Vec2 onScreen(engine::Vec2 point) {
    const engine::Size screen = engine::SceneManager::getInstance().getWinSize();
    return {std::clamp(point.x, 0.0f, screen.width), std::clamp(point.y, 0.0f, screen.height)};
}

// The front-most item of the layer's menus centred on a point of the scene.
engine::MenuItem* itemAt(const engine::Node* layer, engine::Vec2 place) {
    // The place is compared with where the item is now, so a button still sliding is not found
    // until it is within half a unit of its final place.
    const std::vector<engine::Node*>& children = layer->getChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (dynamic_cast<engine::Menu*>(*child) == nullptr) {
            continue;
        }
        const std::vector<engine::Node*>& items = (*child)->getChildren();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            auto* item = dynamic_cast<engine::MenuItem*>(*it);
            if (usable(item) && samePlace(worldCentre(item), place)) {
                return item;
            }
        }
    }
    return nullptr;
}

// The first item of the layer's menu placed at a point: for buttons that slide into place.
engine::MenuItem* itemOfMenuAt(const engine::Node* layer, engine::Vec2 menuPlace) {
    // Compares the menu's own position, not the item's. The item may be hidden or disabled; press
    // checks that.
    for (engine::Node* child : layer->getChildren()) {
        if (dynamic_cast<engine::Menu*>(child) == nullptr ||
            !samePlace(child->getPosition(), menuPlace)) {
            continue;
        }
        for (engine::Node* node : child->getChildren()) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
                return item;
            }
        }
    }
    return nullptr;
}

// Levels count from 1: level 9 gives 8 / 9 + 1 = 1 and level 10 gives 9 / 9 + 1 = 2.
int pageOf(int level) {
    return (level - 1) / TILES_PER_PAGE + 1;
}

int unlockLevel() {
    // Without an application or status, level 1 still counts as unlocked.
    Status* status = RekenApp::shared() != nullptr ? RekenApp::shared()->getStatus() : nullptr;
    return status != nullptr ? status->getUnlockLevel() : 1;
}

// The highest unlocked level of a page, or 0 when the whole page is locked.
int defaultLevel(int page) {
    // With 14 levels unlocked, page 1 gives 9 and page 2 gives 14; page 3 starts at 19, so it
    // gives 0.
    const int last = std::min(unlockLevel(), page * TILES_PER_PAGE);
    return last >= (page - 1) * TILES_PER_PAGE + 1 ? last : 0;
}

engine::Node* levelTile(const RekenSelectLevel* selection, int level) {
    engine::Array* tiles = selection->getLevelsArray();
    // Levels start at 1 and the array at 0; the lower bound is tested before the cast to an
    // unsigned type.
    if (tiles == nullptr || level < 1 || static_cast<std::size_t>(level) > tiles->count()) {
        return nullptr;
    }
    return dynamic_cast<engine::Node*>(tiles->objectAtIndex(static_cast<std::size_t>(level - 1)));
}

// The highlighted level when it is on the page on show, else 0.
int highlightedLevel(const RekenSelectLevel* selection) {
    const KeyboardHighlight* highlight = KeyboardHighlight::findInRunningScene();
    if (highlight == nullptr || !highlight->isShowing()) {
        return 0;
    }
    for (int level = 1; level <= LEVELS; ++level) {
        // A missing tile cannot match, because a highlight that is showing has a target.
        if (levelTile(selection, level) == highlight->getTarget()) {
            // The target can be a tile of a page that has since been turned away; 0 makes the next
            // key start afresh on this page.
            return pageOf(level) == selection->getHuidigePagina() ? level : 0;
        }
    }
    return 0;
}

} // namespace

KeyboardInput::~KeyboardInput() {
    // Gives back what is held without activating a button.
    letGo(false);
}

bool KeyboardInput::lookUp(const std::string& name, Key& key) {
    const std::string keypad = "Keypad ";
    std::string digit = name;
    // "Keypad 7" becomes "7" and is read as a digit. "Keypad Enter" leaves "Enter", which is too
    // long for a digit, so the table below is searched with the full name.
    if (name.compare(0, keypad.size(), keypad) == 0) {
        digit = name.substr(keypad.size());
    }
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') {
        key = {Action::Digit, digit[0] - '0'};
        return true;
    }
    static const struct {
        const char* name;
        Action action;
    } named[] = {
        {"Return", Action::Confirm},    {"Keypad Enter", Action::Confirm},
        {"Backspace", Action::Cancel},  {"Delete", Action::Cancel},
        {"Escape", Action::Back},       {"Up", Action::Up},
        {"Down", Action::Down},         {"Left", Action::Left},
        {"Right", Action::Right},       {"PageUp", Action::PageUp},
        {"PageDown", Action::PageDown},
    };
    for (const auto& entry : named) {
        if (name == entry.name) {
            key = {entry.action};
            return true;
        }
    }
    return false;
}

bool KeyboardInput::isKnownKey(const std::string& name) {
    Key key{Action::Digit};
    return lookUp(name, key);
}

bool KeyboardInput::keyDown(const std::string& name, bool repeat) {
    Key key{Action::Digit};
    // A repeat is ignored, so holding a key down does not press again.
    if (repeat || !lookUp(name, key)) {
        return false;
    }
    if (!heldName.empty()) {
        if (heldName == name) {
            return false; // still down: its repeat arrived without the flag
        }
        // Quick typing: the next key comes down before the last came up; that one counts first.
        letGo(true);
    }
    // Asked only after letGo, because the press just completed may have started a change of scene;
    // the new key is then ignored.
    engine::Scene* scene = acceptingScene();
    if (scene == nullptr) {
        return false;
    }
    engine::log("Keyboard: %s", name.c_str());
    bool acted = false;
    if (auto* play = layerOf<RekenTafelLayer>(scene)) {
        acted = onPlayScreen(play, key);
    } else if (auto* selection = layerOf<RekenSelectLevel>(scene)) {
        acted = onLevelSelection(selection, key);
    } else if (auto* intro = layerOf<RekenIntro>(scene)) {
        acted = key.action == Action::Confirm &&
                press(itemOfMenuAt(intro, RekenIntro::START_MENU_POSITION));
    } else if (auto* results = layerOf<RekenResult>(scene)) {
        // Its one button leads back to the level selection, as the way back does.
        acted = (key.action == Action::Confirm || key.action == Action::Back) &&
                press(itemOfMenuAt(results, RekenResult::SELECT_LEVEL_MENU_POSITION));
    }
    // Taps and highlight moves are already finished and hold nothing, so their key-up has nothing
    // to do.
    if (heldItem != nullptr || heldKeypad != nullptr) {
        heldName = name;
    }
    return acted;
}

void KeyboardInput::keyUp(const std::string& name) {
    // Typing 1 and 2 with overlap: 2 going down completes 1, the later key-up of 1 no longer
    // matches the held name, and the key-up of 2 completes 2.
    if (!heldName.empty() && heldName == name) {
        letGo(true);
    }
}

void KeyboardInput::cancel() {
    letGo(false);
}

bool KeyboardInput::onPlayScreen(RekenTafelLayer* play, Key key) {
    // Tested before the finished state, so the way back is tried both during a level and after it.
    if (key.action == Action::Back) {
        return press(itemAt(play, RekenTafelLayer::EXIT_BUTTON_POSITION));
    }
    // Once the level is over, digits and arrows do nothing.
    if (play->isAfgelopen()) {
        return key.action == Action::Confirm &&
               press(itemAt(play, RekenTafelLayer::CONTINUE_BUTTON_POSITION));
    }
    return play->isMetKeyboard() ? onKeypad(play, key) : onAnswerButtons(play, key);
}

bool KeyboardInput::onKeypad(RekenTafelLayer* play, Key key) {
    RekenKeyLayer* keypad = play->getRekenKeyLayer();
    if (keypad == nullptr) {
        return false;
    }
    switch (key.action) {
    case Action::Digit:
        // The digit is itself the key's index, so 7 asks for the child tagged TAG_FIRST_KEY + 7.
        return pressKeypadKey(keypad, key.digit);
    case Action::Cancel:
        return pressKeypadKey(keypad, RekenKeyLayer::KEY_CANCEL);
    case Action::Confirm:
        return pressKeypadKey(keypad, RekenKeyLayer::KEY_OK);
    default:
        return false;
    }
}

bool KeyboardInput::onAnswerButtons(RekenTafelLayer* play, Key key) {
    engine::MenuItem* buttons[RekenTafelLayer::CHOICE_COUNT] = {};
    int highlighted = -1;
    const KeyboardHighlight* shown = KeyboardHighlight::findInRunningScene();
    for (int i = 0; i < RekenTafelLayer::CHOICE_COUNT; ++i) {
        // A button that is hidden, disabled or away from its place stays null, and neither a digit
        // nor an arrow can choose it.
        buttons[i] = itemAt(play, RekenTafelLayer::CHOICE_POSITIONS[i]);
        if (shown != nullptr && shown->isShowing() && buttons[i] != nullptr &&
            shown->getTarget() == buttons[i]) {
            highlighted = i;
        }
    }
    switch (key.action) {
    case Action::Digit:
        // The range is checked before the array is indexed: digit 1 is buttons[0], and 0 is
        // refused.
        return key.digit >= 1 && key.digit <= RekenTafelLayer::CHOICE_COUNT &&
               press(buttons[key.digit - 1]);
    case Action::Confirm:
        return highlighted >= 0 && press(buttons[highlighted]);
    case Action::Up:
    case Action::Down: {
        // With no button highlighted, either arrow starts at the first one. At the ends the clamp
        // keeps the highlight where it is, and the key still counts as used.
        int next = 0;
        if (highlighted >= 0) {
            next = std::clamp(highlighted + (key.action == Action::Down ? 1 : -1), 0,
                              RekenTafelLayer::CHOICE_COUNT - 1);
        }
        KeyboardHighlight* highlight = KeyboardHighlight::inRunningScene();
        if (highlight == nullptr || buttons[next] == nullptr) {
            return false;
        }
        // The play layer outlives the highlight's use of it: both go with their scene.
        highlight->follow(buttons[next], [play] { return !play->isAfgelopen(); });
        return true;
    }
    default:
        return false;
    }
}

bool KeyboardInput::onLevelSelection(RekenSelectLevel* selection, Key key) {
    const int page = selection->getHuidigePagina();
    // The level arithmetic below holds only for pages 1 to 10.
    if (page < 1 || page > PAGES) {
        return false;
    }
    const int level = highlightedLevel(selection);
    switch (key.action) {
    case Action::Back:
        return press(itemAt(selection, RekenSelectLevel::MENU_BUTTON_POSITION));
    case Action::PageUp:
    case Action::PageDown:
        return turnPage(selection, key.action == Action::PageDown);
    case Action::Confirm:
        if (level != 0) {
            // Tile indices start at 0, so level 14 must be hit as index 13.
            return tapSelection(selection, levelTile(selection, level), level - 1);
        }
        break;
    case Action::Up:
    case Action::Down:
    case Action::Left:
    case Action::Right:
        if (level != 0) {
            return moveOverLevels(selection, key.action, level);
        }
        break;
    default:
        return false;
    }
    // The first key on a page shows where the highlight starts.
    const int start = defaultLevel(page);
    // The whole page is locked, so there is nowhere to start.
    if (start == 0) {
        return false;
    }
    highlightLevel(selection, start);
    return true;
}

bool KeyboardInput::moveOverLevels(RekenSelectLevel* selection, Action action, int level) {
    // Level 14 has slot 4, so row 1 and column 1: up leads to 11, down to 17, left to 13 and right
    // to 15.
    const int slot = (level - 1) % TILES_PER_PAGE;
    const int row = slot / COLUMNS;
    const int column = slot % COLUMNS;
    const int page = pageOf(level);
    int target = 0;
    if (action == Action::Up && row > 0) {
        target = level - COLUMNS;
    } else if (action == Action::Down && row < COLUMNS - 1) {
        target = level + COLUMNS;
    } else if (action == Action::Left) {
        // From the first column to the last one of the page before, on the same row.
        target = column > 0 ? level - 1 : (page > 1 ? level - TILES_PER_PAGE + COLUMNS - 1 : 0);
    } else if (action == Action::Right) {
        // Level 3 leads to 3 + 9 - 3 + 1 = 10, the first tile of the next page's top row; left
        // from 10 goes back to 10 - 9 + 3 - 1 = 3.
        target = column < COLUMNS - 1 ? level + 1
                                      : (page < PAGES ? level + TILES_PER_PAGE - COLUMNS + 1 : 0);
    }
    // Locked tiles are passed over: as far as the last unlocked one.
    target = std::min(target, unlockLevel());
    // A target of 0 means the edge of the grid. With 14 levels unlocked, down from 12 aims at 15
    // and stops at 14, while right from 14 is cut back to 14 and does nothing.
    if (target < 1 || target == level) {
        return false;
    }
    // On another page the arrow is tapped first, and the highlight moves only if the selection
    // already reports the target's page.
    if (pageOf(target) != page &&
        (!tapArrow(selection, target > level) || selection->getHuidigePagina() != pageOf(target))) {
        return false;
    }
    highlightLevel(selection, target);
    return true;
}

bool KeyboardInput::turnPage(RekenSelectLevel* selection, bool forward) {
    const int before = selection->getHuidigePagina();
    // Read before the tap: once the page has turned, the old tile is no longer on the page on show
    // and this would give 0.
    const int level = highlightedLevel(selection);
    if (!tapArrow(selection, forward)) {
        return false;
    }
    const int page = selection->getHuidigePagina();
    // The tap was made, so the key counts as used even if the page stayed or nothing was
    // highlighted.
    if (page == before || level == 0) {
        return true;
    }
    // The highlight keeps its place in the grid when the new page has an unlocked tile there.
    const int same =
        std::min((page - 1) * TILES_PER_PAGE + (level - 1) % TILES_PER_PAGE + 1, unlockLevel());
    // From level 14 forward to page 3 the same slot is 18 + 4 + 1 = 23. With 20 levels unlocked
    // the highlight goes to 20; with 14 it would fall back to page 2, so it is hidden.
    if (pageOf(same) == page) {
        highlightLevel(selection, same);
    } else if (KeyboardHighlight* highlight = KeyboardHighlight::findInRunningScene()) {
        highlight->follow(nullptr);
    }
    return true;
}

bool KeyboardInput::tapArrow(RekenSelectLevel* selection, bool forward) {
    engine::Array* arrows = selection->getControlsArray();
    // The array holds the previous arrow at 0 and the next one at 1.
    const std::size_t arrow = forward ? 1 : 0;
    if (arrows == nullptr || arrows->count() <= arrow) {
        return false;
    }
    return tapSelection(selection, dynamic_cast<engine::Node*>(arrows->objectAtIndex(arrow)),
                        forward ? RekenSelectLevel::INDEX_NEXT : RekenSelectLevel::INDEX_PREVIOUS);
}

// A touch where the node is on screen, as a finger gives it, when the node is what it hits.
bool KeyboardInput::tapSelection(RekenSelectLevel* selection, engine::Node* node,
                                 int expectedIndex) {
    if (node == nullptr) {
        return false;
    }
    const engine::Vec2 point = onScreen(worldCentre(node));
    // If the selection finds another tile or arrow at this point, no touch is sent, so a key
    // cannot set off something it did not mean.
    if (selection->geefTegelIndex(point) != expectedIndex) {
        return false;
    }
    engine::Touch touch(KEY_TOUCH_ID, point);
    // The selection gets only the start of a touch, so nothing is held and no key-up is needed.
    selection->onTouchBegan(&touch);
    return true;
}

void KeyboardInput::highlightLevel(RekenSelectLevel* selection, int level) {
    engine::Node* tile = levelTile(selection, level);
    // Without a tile no highlight is made, and an existing one stays as it was.
    KeyboardHighlight* highlight = tile != nullptr ? KeyboardHighlight::inRunningScene() : nullptr;
    if (highlight != nullptr) {
        highlight->follow(tile);
    }
}

bool KeyboardInput::press(engine::MenuItem* item) {
    if (!usable(item)) {
        return false;
    }
    // The item must outlive a change of the menu between key down and key up; letGo releases it.
    // Nothing may be held on entry, or the earlier reference would be lost.
    item->retain();
    // Shows the button as pressed; its action waits for letGo.
    item->selected();
    heldItem = item;
    return true;
}

// The keypad takes the touch itself, where the key is drawn now (it slides between exercises).
bool KeyboardInput::pressKeypadKey(RekenKeyLayer* keypad, int index) {
    engine::Node* key = keypad->getChildByTag(RekenKeyLayer::TAG_FIRST_KEY + index);
    if (key == nullptr || !keypad->isRunning()) {
        return false;
    }
    const engine::Vec2 point = onScreen(worldCentre(key));
    // The point was moved to the screen's edge, so it may lie outside the key. Without scaling, a
    // key 80 high centred at y -30 is still touched at 0, but centred at -50 it ends at -10 and is
    // refused.
    if (!key->getBoundingBox().containsPoint(keypad->convertToNodeSpace(point))) {
        return false; // off screen: no finger could reach it
    }
    engine::Touch touch(KEY_TOUCH_ID, point);
    // A keypad that refuses the touch is not held, so it gets no touch end later.
    if (!keypad->onTouchBegan(&touch)) {
        return false;
    }
    keypad->retain();
    heldKeypad = keypad;
    // The end is sent to the point where the touch began, even if the key has moved since.
    heldPoint = point;
    return true;
}

void KeyboardInput::letGo(bool fire) {
    // The fields are emptied before anything is called, so a call back into this object during
    // activate finds nothing held and cannot release the item twice.
    engine::MenuItem* item = heldItem;
    RekenKeyLayer* keypad = heldKeypad;
    heldItem = nullptr;
    heldKeypad = nullptr;
    heldName.clear();
    if (item != nullptr) {
        item->unselected();
        // Checked again because the button may have been hidden or disabled, or the scene may be
        // changing, since the key went down. The press is then dropped, though the button no
        // longer looks pressed.
        if (fire && usable(item) && acceptingScene() != nullptr) {
            item->activate();
        }
        // Released last, so the item stays alive through its own action.
        item->release();
    }
    if (keypad != nullptr) {
        // fire does not matter here: a keypad that took the start of a touch also gets its end,
        // unless it has left the running scene.
        if (keypad->isRunning()) {
            engine::Touch touch(KEY_TOUCH_ID, heldPoint);
            keypad->onTouchEnded(&touch);
        }
        keypad->release();
    }
}
