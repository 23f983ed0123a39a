/*
 * Draws four bars around a target node, from a frame that lives as a tagged child of the scene and
 * is looked up or made on demand. The frame retains its target and works out the bars from the
 * target's current transform at each draw, so they move with it. A scheduled callback keeps the
 * frame's visibility in step with the target's.
 */
#include "engine/scene/FocusFrame.h"

#include "engine/base/Log.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Null when the topmost ancestor is not a Scene, as for a node in a detached tree, and for a null
// node.
Scene* sceneOf(const Node* node) {
    while (node != nullptr && node->getParent() != nullptr) {
        node = node->getParent();
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

bool shownWithAncestors(const Node* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

} // namespace

FocusFrame* FocusFrame::create() {
    return createAutoreleased<FocusFrame>();
}

bool FocusFrame::init() {
    setVisible(false);
    schedule("follow", [this](float) { setVisible(targetOnShow()); });
    return true;
}

FocusFrame::~FocusFrame() {
    safeRelease(target);
}

FocusFrame* FocusFrame::find(const Node* inScene) {
    Scene* scene = sceneOf(inScene);
    return scene != nullptr ? dynamic_cast<FocusFrame*>(scene->getChildByTag(TAG)) : nullptr;
}

FocusFrame* FocusFrame::obtain(Node* inScene) {
    if (FocusFrame* found = find(inScene)) {
        return found;
    }
    Scene* scene = sceneOf(inScene);
    FocusFrame* made = scene != nullptr ? create() : nullptr;
    if (made == nullptr) {
        logWarning("FocusFrame: no frame could be shown");
        return nullptr;
    }
    scene->addChild(made, Z_ORDER, TAG);
    return made;
}

void FocusFrame::follow(Node* newTarget) {
    if (newTarget != nullptr) {
        // Retained before the old target is released, so following the same node again cannot
        // destroy it in between.
        newTarget->retain();
    }
    safeRelease(target);
    target = newTarget;
    setVisible(targetOnShow());
}

bool FocusFrame::targetOnShow() const {
    return target != nullptr && target->isRunning() && shownWithAncestors(target);
}

// Asks about the target and the frame's parents directly, since the frame's own visible flag may
// lag until the next callback.
bool FocusFrame::isShowing() const {
    return targetOnShow() && getParent() != nullptr && shownWithAncestors(getParent());
}

// Gives four zero rectangles when nothing is showing. With a MARGIN of 3 and a THICKNESS of 2,
// say, a 40 by 20 box at (100, 50) gets a 50 by 30 outline from (95, 45), its top bar at y 73.
std::array<Rect, 4> FocusFrame::getSides() const {
    if (!isShowing()) {
        return {};
    }
    const Size size = target->getContentSize();
    const Rect box = target->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    const float left = box.origin.x - MARGIN - THICKNESS;
    const float bottom = box.origin.y - MARGIN - THICKNESS;
    const float width = box.size.width + 2 * (MARGIN + THICKNESS);
    const float height = box.size.height + 2 * (MARGIN + THICKNESS);
    return {{
        {left, bottom, width, THICKNESS},
        {left, bottom + height - THICKNESS, width, THICKNESS},
        {left, bottom, THICKNESS, height},
        {left + width - THICKNESS, bottom, THICKNESS, height},
    }};
}

void FocusFrame::draw(DrawList& list, const AffineTransform&) const {
    if (!isShowing()) {
        return;
    }
    // The sides are in design units already: the scene's own space.
    for (const Rect& side : getSides()) {
        list.add(makeQuad(AffineTransform{}, side, nullptr, 0, 0, 1, 1, COLOUR, BlendMode::Normal));
    }
}

} // namespace engine
