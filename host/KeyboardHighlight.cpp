/*
 * Draws a frame of four coloured strips around a target node and keeps it there as the target
 * moves. follow sets the target and its condition, and update, called at once and then by the
 * schedule, hides the frame or lays the strips round the target's box. Callers need not keep a
 * pointer, since the frame is found again by its tag in the running scene.
 */
#include "host/KeyboardHighlight.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float THICKNESS = 4;
constexpr float MARGIN = 2;
constexpr engine::Color4B COLOUR{255, 214, 0, 255};

} // namespace

KeyboardHighlight* KeyboardHighlight::create() {
    return engine::createAutoreleased<KeyboardHighlight>();
}

bool KeyboardHighlight::init() {
    for (engine::ColorLayer*& edge : edges) {
        edge = engine::ColorLayer::create(COLOUR);
        if (edge == nullptr) {
            return false;
        }
        addChild(edge);
    }
    setVisible(false);
    schedule("follow", [this](float) { update(); });
    return true;
}

KeyboardHighlight::~KeyboardHighlight() {
    engine::safeRelease(target);
}

KeyboardHighlight* KeyboardHighlight::findInRunningScene() {
    engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    return scene != nullptr ? dynamic_cast<KeyboardHighlight*>(scene->getChildByTag(TAG)) : nullptr;
}

KeyboardHighlight* KeyboardHighlight::inRunningScene() {
    if (KeyboardHighlight* found = findInRunningScene()) {
        return found;
    }
    engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    KeyboardHighlight* made = scene != nullptr ? create() : nullptr;
    if (made == nullptr) {
        engine::logWarning("Keyboard: no highlight could be shown");
        return nullptr;
    }
    scene->addChild(made, Z_ORDER, TAG);
    return made;
}

void KeyboardHighlight::follow(engine::Node* newTarget, Condition shownWhile) {
    if (newTarget != nullptr) {
        // Retained before the old target is released: when both are the same node, the release
        // could otherwise free it.
        newTarget->retain();
    }
    engine::safeRelease(target);
    target = newTarget;
    condition = std::move(shownWhile);
    update();
}

bool KeyboardHighlight::isShowing() const {
    return isVisible() && target != nullptr;
}

bool KeyboardHighlight::targetOnShow() const {
    if (target == nullptr || !target->isRunning() || (condition && !condition())) {
        return false;
    }
    // A node's own flag says nothing about a hidden parent, so the whole chain is checked.
    for (const engine::Node* node = target; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

void KeyboardHighlight::update() {
    const bool shown = targetOnShow();
    setVisible(shown);
    if (!shown) {
        return;
    }
    const engine::Size size = target->getContentSize();
    // The strips are placed in world coordinates, which fits only while this node and its scene
    // are not moved or scaled.
    const engine::Rect box =
        target->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    // A target of 100 by 50 at (20, 30) gives left 14, bottom 24, width 112 and height 62. The top
    // strip then starts at 24 + 62 - 4 = 82, which is 2 above the target's top edge at 80.
    const float left = box.origin.x - MARGIN - THICKNESS;
    const float bottom = box.origin.y - MARGIN - THICKNESS;
    const float width = box.size.width + 2 * (MARGIN + THICKNESS);
    const float height = box.size.height + 2 * (MARGIN + THICKNESS);
    const engine::Rect sides[4] = {
        {left, bottom, width, THICKNESS},
        {left, bottom + height - THICKNESS, width, THICKNESS},
        {left, bottom, THICKNESS, height},
        {left + width - THICKNESS, bottom, THICKNESS, height},
    };
    for (int i = 0; i < 4; ++i) {
        edges[i]->setPosition(sides[i].origin);
        edges[i]->setContentSize(sides[i].size);
    }
}
