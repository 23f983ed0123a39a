#pragma once

#include "engine/scene/Layer.h"
#include "game/KeyboardDelegate.h"

namespace engine {
class BitmapFontLabel;
class KeyEvent;
class Node;
class Touch;
} // namespace engine

// The on-screen numeric keypad: digits build a number, OK hands it to the delegate, cancel
// clears it. While a number waits, the OK key pulses every 4 s.
class RekenKeyLayer : public engine::Layer, public KeyboardDelegate {
public:
    static constexpr int TAG_FIRST_KEY = 2014092900;
    static constexpr int KEY_OK = 10;
    static constexpr int KEY_CANCEL = 11;

    static RekenKeyLayer* create();
    RekenKeyLayer();
    ~RekenKeyLayer() override;
    bool init() override;
    void onEnter() override;
    const char* getTypeName() const override { return "RekenKeyLayer"; }

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    // The keyboard's digits, Backspace or Delete (cancel) and Enter (OK) press the keypad's key
    // as a finger would, when the key goes down; a key drawn off the screen is out of reach.
    bool onKeyDown(const engine::KeyEvent& key);

    void setDelegate(KeyboardDelegate* receiver) { delegate = receiver; }
    void doKey(int parGetal, engine::Node* key);
    void toonGetal();
    void doOk();
    void updateGameAndroid(float dt);
    void doAandachtOk();
    void doHideKeyboard();
    void doHideShowKeyboard();

    bool isGetalLeeg() const { return getalLeeg; }
    int getGetal() const { return getal; }

private:
    void addKeys();

    bool getalLeeg = true;
    engine::BitmapFontLabel* getalLabel = nullptr;
    KeyboardDelegate* delegate = nullptr;
    int getal = 0;
    float aandachtTijd = 0;
};
