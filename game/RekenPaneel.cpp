/*
 * Shows a modal panel on top of whatever scene is running. show closes an earlier panel, has
 * create and init build the new one, and hangs it directly under the scene with a fixed tag, by
 * which shown finds it again. The panel's own listeners claim the touches and keys, so the scene
 * behind gets none of them. The button and the closing keys all end in close, which takes the
 * panel out of the scene and lets it die.
 */
#include "game/RekenPaneel.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// An alpha of 170 out of 255 covers about two thirds, so the scene behind stays faintly visible.
constexpr engine::Color4B DIMMED{0, 0, 0, 170};
constexpr engine::Color3B GREYED{120, 120, 120};
constexpr int PANEL_Z = 5000;
constexpr float TITLE_Y = 425;
constexpr float FIRST_ROW_Y = 380;
constexpr float ROW_HEIGHT = 50;
constexpr float TEXT_X = 46;
constexpr float DETAIL_SCALE = 0.75f;

// Puts the text at depth 2, above the card (1) and below the close button's menu (3). Returns null
// when the label cannot be made, so callers check before they style it.
engine::BitmapFontLabel* addLabel(engine::Node* parent, const std::string& text,
                                  engine::Vec2 anchor, engine::Vec2 at, int tag) {
    engine::BitmapFontLabel* label = engine::BitmapFontLabel::create(text, "ravie35.fnt");
    if (label != nullptr) {
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        parent->addChild(label, 2, tag);
    }
    return label;
}

} // namespace

RekenPaneel* RekenPaneel::create(const std::string& title, const std::vector<Row>& rows) {
    return engine::createAutoreleased<RekenPaneel>(title, rows);
}

RekenPaneel* RekenPaneel::shown() {
    engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    // The cast also turns a missing child, or one of another type with the same tag, into null.
    return scene != nullptr ? dynamic_cast<RekenPaneel*>(scene->getChildByTag(TAG)) : nullptr;
}

RekenPaneel* RekenPaneel::show(const std::string& title, const std::vector<Row>& rows) {
    engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    if (scene == nullptr) {
        engine::log("RekenPaneel: no screen to show the panel over");
        return nullptr;
    }
    // The earlier panel goes first because both would carry the same tag, and shown could then
    // find the wrong one. If the new panel fails after this, none is left.
    if (RekenPaneel* earlier = shown()) {
        earlier->close();
    }
    RekenPaneel* panel = create(title, rows);
    if (panel == nullptr) {
        engine::log("RekenPaneel: the panel could not be made");
        return nullptr;
    }
    scene->addChild(panel, PANEL_Z, TAG);
    return panel;
}

bool RekenPaneel::init(const std::string& title, const std::vector<Row>& rows) {
    if (!initWithColor(DIMMED)) {
        return false;
    }
    addCard();
    addTitle(title);
    // The seventh and last row has its base line at 380 - 50 * 6 = 80.
    const int count = std::min(static_cast<int>(rows.size()), MAX_ROWS);
    for (int i = 0; i < count; ++i) {
        addRow(i, rows[static_cast<std::size_t>(i)]);
    }
    addCloseButton();
    listenToEverything();
    return true;
}

void RekenPaneel::addCard() {
    if (engine::Sprite* card = engine::Sprite::create("keyboardback.png")) {
        card->setPosition(160, 240);
        card->setScaleX(0.95f);
        card->setScaleY(1.45f);
        addChild(card, 1);
    }
}

void RekenPaneel::addTitle(const std::string& title) {
    addLabel(this, title, {0.5f, 0.5f}, {160, TITLE_Y}, TAG_TITLE);
}

// Both labels meet near the row's base line: the text is anchored at its bottom and grows upwards,
// the detail at its top and hangs below. Row 2, for example, has y = 280, with the text under tag
// 14 at 280 and the detail under tag 15 at 282, 6 units further right.
void RekenPaneel::addRow(int index, const Row& row) {
    const float y = FIRST_ROW_Y - ROW_HEIGHT * static_cast<float>(index);
    engine::BitmapFontLabel* text =
        addLabel(this, row.text, {0, 0}, {TEXT_X, y}, TAG_FIRST_ROW + 2 * index);
    engine::BitmapFontLabel* detail =
        addLabel(this, row.detail, {0, 1}, {TEXT_X + 6, y + 2}, TAG_FIRST_ROW + 2 * index + 1);
    if (detail != nullptr) {
        detail->setScale(DETAIL_SCALE);
    }
    for (engine::BitmapFontLabel* label : {text, detail}) {
        if (label != nullptr && row.greyed) {
            label->setColor(GREYED);
        }
    }
}

void RekenPaneel::addCloseButton() {
    engine::ImageMenuItem* button =
        engine::ImageMenuItem::create("exit1.png", "exit2.png", [this](engine::Ref*) { close(); });
    engine::Menu* menu = engine::Menu::create();
    // Without the button the panel can still be closed with Escape or the back key.
    if (button == nullptr || menu == nullptr) {
        return;
    }
    button->setScale(0.7f);
    button->setPosition(286, 432);
    menu->addChild(button);
    menu->setPosition(0, 0);
    addChild(menu, 3);
}

// Nothing behind the panel can be tapped or keyed while it shows.
void RekenPaneel::listenToEverything() {
    if (engine::TouchListener* touches = engine::TouchListener::create()) {
        touches->setSwallowTouches(true);
        touches->onTouchBegan = [](engine::Touch*) { return true; };
        addTouchListener(touches);
    }
    if (engine::KeyListener* keys = engine::KeyListener::create()) {
        keys->setSwallowKeys(true);
        keys->onKeyDown = [this](const engine::KeyEvent& key) { return keyDown(key); };
        addKeyListener(keys);
    }
}

// Answers true for keys it does nothing with as well; together with swallowing, that keeps them
// from the screen behind.
bool RekenPaneel::keyDown(const engine::KeyEvent& key) {
    if (key.is(engine::KeyEvent::ESCAPE) || key.is(engine::KeyEvent::BACK)) {
        close();
    }
    return true;
}

void RekenPaneel::close() {
    // Already closed, or not yet added: a second call in the same frame must not release the panel
    // again.
    if (getParent() == nullptr) {
        return;
    }
    // Kept until the frame ends: its own button or key listener may be what called.
    retain();
    // Balances the retain above once the pool is emptied. Both must come before removeFromParent,
    // which gives up the parent's hold and could otherwise destroy the panel while its own code is
    // running.
    autorelease();
    removeFromParent();
}
