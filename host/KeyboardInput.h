#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class MenuItem;
class Node;
class Scene;
} // namespace engine
class KeyboardHighlight;
class RekenKeyLayer;
class RekenSelectLevel;
class RekenTafelLayer;

// The keyboard of every host, by SDL's key names ("0".."9", "Keypad 0".."Keypad 9", "Return",
// "Keypad Enter", "Backspace", "Delete", "Escape", "Up", "Down", "Left", "Right", "PageUp",
// "PageDown"). A key does what a tap on the matching button does, through the same menu items
// and touch handlers: a menu item is shown pressed while the key is down and fires when it comes
// up; a keypad key or a level tile acts when the key goes down, as a touch does when it begins.
// Keys reach no scene while a transition runs, and a held key's repeats do nothing.
class KeyboardInput {
public:
    KeyboardInput() = default;
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    // Whether the game answers to a key of this name.
    static bool isKnownKey(const std::string& name);

    // repeat: the platform's auto-repeat of a key held down. True when the key did something.
    bool keyDown(const std::string& name, bool repeat = false);
    void keyUp(const std::string& name);
    // The window lost the keyboard: a held key lets go without firing.
    void cancel();

private:
    enum class Action { Digit, Cancel, Confirm, Back, Up, Down, Left, Right, PageUp, PageDown };
    struct Key {
        Action action;
        int digit = 0;
    };
    static bool lookUp(const std::string& name, Key& key);

    bool onPlayScreen(RekenTafelLayer* play, Key key);
    bool onKeypad(RekenTafelLayer* play, Key key);
    bool onAnswerButtons(RekenTafelLayer* play, Key key);
    bool onLevelSelection(RekenSelectLevel* selection, Key key);
    bool moveOverLevels(RekenSelectLevel* selection, Action action, int level);
    bool turnPage(RekenSelectLevel* selection, bool forward);
    bool tapArrow(RekenSelectLevel* selection, bool forward);
    bool tapSelection(RekenSelectLevel* selection, engine::Node* node, int expectedIndex);
    void highlightLevel(RekenSelectLevel* selection, int level);

    bool press(engine::MenuItem* item);
    bool pressKeypadKey(RekenKeyLayer* keypad, int index);
    void letGo(bool fire);

    // What the key that is down holds: a menu item shown pressed, or the keypad's touch.
    std::string heldName;
    engine::MenuItem* heldItem = nullptr;
    RekenKeyLayer* heldKeypad = nullptr;
    engine::Vec2 heldPoint;
};
