/*
 * Runs the number pad: a touch, or a keyboard key turned into a touch on the matching pad key,
 * goes through onTouchBegan to doKey, which edits getal and has toonGetal redraw it. OK goes on to
 * doOk, which hands the number to the delegate and empties the field. Two fields must stay in
 * step: getal holds the value, and getalLeeg says whether to show it or the "_" of an empty field.
 * init builds the pad and the keyboard listener, while onEnter adds the touch listener and the
 * per-frame update that makes the OK key pulse.
 */
#include "game/RekenKeyLayer.h"

#include "engine/action/EaseElasticOut.h"
#include "engine/action/MoveTo.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/KeyListener.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/Sprite.h"
#include "game/KeyTap.h"
#include "game/PelmoraUtils.h"

using engine::log;

namespace {

// Ties a picture and a place to the number that doKey receives. The index is also the offset from
// TAG_FIRST_KEY, so the OK key, index 10, gets the tag 2014092910.
struct KeyPlace {
    int index;
    const char* image;
    float x, y;
};

// Three columns, four rows: 1 2 3 / 4 5 6 / 7 8 9 / cancel 0 OK.
constexpr KeyPlace KEYS[] = {
    {1, "key1.png", 110, 220},      {2, "key2.png", 160, 220}, {3, "key3.png", 210, 220},
    {4, "key4.png", 110, 170},      {5, "key5.png", 160, 170}, {6, "key6.png", 210, 170},
    {7, "key7.png", 110, 120},      {8, "key8.png", 160, 120}, {9, "key9.png", 210, 120},
    {11, "keycancel.png", 110, 70}, {0, "key0.png", 160, 70},  {10, "keyok.png", 210, 70},
};

// Tested before a digit is appended, not after: 999 can still grow to 9995, and the next digit,
// say 3, starts over and gives 3. As 1000 itself is not above the limit, the largest number is
// 10009, so getal cannot overflow.
constexpr int RESET_ABOVE = 1000;
constexpr float ATTENTION_SECONDS = 4.0f;

// Ends at a fixed scale of 1.0, not at the scale the key began with, so a pulse started in the
// middle of another still aims for the normal size.
engine::Action* pressPulse() {
    return engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.3f), engine::ScaleTo::create(0.1f, 1.0f)});
}

} // namespace

RekenKeyLayer::RekenKeyLayer() {
    log("RekenKeyLayer::RekenKeyLayer()");
}

RekenKeyLayer::~RekenKeyLayer() {
    log("RekenKeyLayer::~RekenKeyLayer()");
}

RekenKeyLayer* RekenKeyLayer::create() {
    return engine::createAutoreleased<RekenKeyLayer>();
}

bool RekenKeyLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    log("RekenKeyLayer::init: building the keypad");
    if (engine::Sprite* background = engine::Sprite::create("keyboardback.png")) {
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        addChild(background, 10);
    }
    if (engine::Sprite* field = engine::Sprite::create("keynumber.png")) {
        field->setPosition(160, 270);
        addChild(field, 11);
    }
    getalLabel = engine::BitmapFontLabel::create("??????", "ravie70.fnt");
    if (getalLabel != nullptr) {
        getalLabel->setPosition(160, 270);
        getalLabel->setScale(1.0f);
        addChild(getalLabel, 12);
    }
    addKeys();
    if (engine::KeyListener* keys = engine::KeyListener::create()) {
        keys->setSwallowKeys(true);
        keys->onKeyDown = [this](const engine::KeyEvent& key) { return onKeyDown(key); };
        keys->onKeyUp = [this](const engine::KeyEvent&) { onTouchEnded(nullptr); };
        addKeyListener(keys);
    }
    return true;
}

void RekenKeyLayer::addKeys() {
    for (const KeyPlace& place : KEYS) {
        if (engine::Sprite* key = engine::Sprite::create(place.image)) {
            key->setPosition(place.x, place.y);
            addChild(key, 11, TAG_FIRST_KEY + place.index);
        }
    }
}

void RekenKeyLayer::onEnter() {
    Layer::onEnter();
    log("RekenKeyLayer::onEnter: touch listener and per-frame update");
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](engine::Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    // onEnter runs again when the layer re-enters a scene; without this, an earlier listener would
    // handle the same touch too and type the digit twice.
    removeAllTouchListeners();
    addTouchListener(listener);
    schedule("updateGameAndroid", [this](float dt) { updateGameAndroid(dt); });
    toonGetal();
    log("RekenKeyLeyer Point 0.0");
}

bool RekenKeyLayer::onTouchBegan(engine::Touch* touch) {
    log("KeyLayer TouchedBegan");
    // Cleared before doKey runs, so that a digit is drawn as a number; cancel and OK set it again
    // further on.
    getalLeeg = false;
    const engine::Vec2 location = touch->getLocation();
    log("Touchbegan reken key layer voor convert x=%f, y=%f", static_cast<double>(location.x),
        static_cast<double>(location.y));
    const engine::Vec2 local = convertToNodeSpace(location);
    for (int index = 0; index <= KEY_CANCEL; ++index) {
        engine::Node* key = getChildByTag(TAG_FIRST_KEY + index);
        if (key != nullptr && key->getBoundingBox().containsPoint(local)) {
            doKey(index, key);
            return true;
        }
    }
    return false;
}

bool RekenKeyLayer::onKeyDown(const engine::KeyEvent& key) {
    int index = key.getDigit();
    if (key.is(engine::KeyEvent::BACKSPACE) || key.is(engine::KeyEvent::DELETE)) {
        index = KEY_CANCEL;
    } else if (key.isEnter()) {
        index = KEY_OK;
    }
    engine::Node* pad = index >= 0 ? getChildByTag(TAG_FIRST_KEY + index) : nullptr;
    if (pad == nullptr || !isRunning()) {
        return false;
    }
    const engine::Vec2 point = KeyTap::pointOn(pad);
    if (!pad->getBoundingBox().containsPoint(convertToNodeSpace(point))) {
        return false; // off screen: no finger could reach it
    }
    // The touch lives on the stack for this one call, so onTouchBegan must not keep the pointer.
    engine::Touch touch(KeyTap::TOUCH_ID, point);
    return onTouchBegan(&touch);
}

void RekenKeyLayer::onTouchMoved(engine::Touch*) {}

void RekenKeyLayer::onTouchEnded(engine::Touch*) {
    log("TouchEnded reken key layer");
}

void RekenKeyLayer::doKey(int parGetal, engine::Node* key) {
    if (key != nullptr) {
        key->runAction(pressPulse());
    }
    log("doKey %d (parGetal)", parGetal);
    if (getal > RESET_ABOVE) {
        getal = 0;
    }
    if (parGetal >= 0 && parGetal <= 9) {
        getal = getal * 10 + parGetal;
        toonGetal();
    } else if (parGetal == KEY_OK) {
        toonGetal();
        doOk();
    } else if (parGetal == KEY_CANCEL) {
        getal = 0;
        getalLeeg = true;
        toonGetal();
    }
}

void RekenKeyLayer::toonGetal() {
    log("In toongetal");
    // The label is null when its font could not be loaded; the keypad then still counts and
    // delivers numbers, only without showing them.
    if (getalLabel == nullptr) {
        log("Label == NULL");
        return;
    }
    log("Label != NULL");
    if (getalLeeg) {
        log("getal == NULL");
        getalLabel->setString("_");
    } else {
        log("getal == %d", getal);
        getalLabel->setString(PelmoraUtils::formatString("%d", getal));
    }
}

void RekenKeyLayer::doOk() {
    log("Do OK... %d", getal);
    // The receiver may move the keypad or replace the scene; keep this layer alive meanwhile.
    retain();
    if (delegate != nullptr) {
        // Called before the reset below, so a receiver that asks getGetal meanwhile still finds
        // the number entered.
        delegate->setGetal(getal);
    }
    getalLeeg = true;
    getal = 0;
    toonGetal();
    // Must stay last: if the receiver let go of the layer, this can destroy it, and no member may
    // be used afterwards.
    release();
}

// The time also runs while the field is empty, and only a pulse sets it back to 0. After a long
// pause the first digit can therefore bring a pulse on the next frame; later ones come just over 4
// s apart.
void RekenKeyLayer::updateGameAndroid(float dt) {
    aandachtTijd += dt;
    doAandachtOk();
}

void RekenKeyLayer::doAandachtOk() {
    if (getalLeeg) {
        return;
    }
    if (aandachtTijd > ATTENTION_SECONDS) {
        if (engine::Node* ok = getChildByTag(TAG_FIRST_KEY + KEY_OK)) {
            ok->runAction(pressPulse());
        }
        aandachtTijd = 0;
    }
}

void RekenKeyLayer::doHideKeyboard() {
    log("DO Hide");
    setPosition(0, -480);
}

void RekenKeyLayer::doHideShowKeyboard() {
    log("DO HIDE SHOW");
    // Ends a move still under way, which would otherwise set the position along with the new one.
    // The new pair drops the layer to -380 and brings it back to 0.
    stopAllActions();
    runAction(engine::Sequence::create({
        engine::EaseElasticOut::create(engine::MoveTo::create(0.3f, {0, -380}), 0.3f),
        engine::EaseElasticOut::create(engine::MoveTo::create(0.3f, {0, 0}), 0.3f),
    }));
}
