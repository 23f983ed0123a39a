/*
 * Keeps the scene tree: ownership of children, their order, entry to and exit from the running
 * scene, transforms and drawing. A parent retains its children while they point back without
 * retaining it, and the list stays sorted by z and then arrival, which visit relies on to split it
 * around the node's own drawing. Entering and leaving pass down the tree, and callbacks there may
 * add or remove nodes, so the loops work on retained snapshots or on a list already detached.
 * Transforms are worked out on demand from the current fields, after any pending layout is
 * settled.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/KeyListener.h"
#include "engine/core/Scheduler.h"
#include "engine/core/ScrollListener.h"
#include "engine/core/TouchListener.h"
#include "engine/render/DrawList.h"

namespace engine {

namespace {
// Shared by all nodes and raised at each addChild, so a child that is removed and added again
// counts as the newest.
unsigned nextArrival = 0;

// Keeps nodes alive while callbacks run that may remove them.
std::vector<Node*> retainedSnapshot(const std::vector<Node*>& nodes) {
    // Each call needs a matching releaseAll on the returned copy, or the nodes leak.
    for (Node* node : nodes) {
        node->retain();
    }
    return nodes;
}

void releaseAll(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) {
        node->release();
    }
}

template <class Listener> void releaseListeners(std::vector<Listener*>& listeners) {
    std::vector<Listener*> old;
    // Emptied before anything is released, so code run by a listener's destruction does not meet a
    // half-released list.
    old.swap(listeners);
    for (Listener* listener : old) {
        listener->release();
    }
}

} // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

Node::~Node() {
    // Actions and per-frame functions target this node by pointer, so they have to go before it
    // does.
    ActionManager::getInstance().removeAllActionsFromTarget(this);
    Scheduler::getInstance().unscheduleAllForTarget(this);
    removeAllTouchListeners();
    releaseListeners(keyListeners);
    releaseListeners(scrollListeners);
    for (Node* child : children) {
        // A child retained elsewhere survives its parent and must not keep a pointer to it.
        child->parent = nullptr;
        child->release();
    }
}

void Node::setLocalZOrder(int z) {
    if (z == zOrder) {
        return;
    }
    zOrder = z;
    if (parent != nullptr) {
        auto& siblings = parent->children;
        // The arrival number is kept, so the node takes its place among its new equals by when it
        // was added, not by when its z changed. It neither leaves nor enters the scene.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent->insertChild(this);
    }
}

void Node::insertChild(Node* child) {
    // Sorted by z, then arrival: a new child goes after every sibling with the same or lower z.
    auto position =
        std::upper_bound(children.begin(), children.end(), child, [](const Node* a, const Node* b) {
            // Children at z 0, 0 and 5 give a new child at z 0 the index 2, before the 5. The
            // search works only on a sorted list, so z may change only together with a new
            // insertion.
            return a->zOrder != b->zOrder ? a->zOrder < b->zOrder : a->arrival < b->arrival;
        });
    children.insert(position, child);
}

void Node::addChild(Node* child) {
    addChild(child, child != nullptr ? child->zOrder : 0);
}

void Node::addChild(Node* child, int z) {
    addChild(child, z, child != nullptr ? child->tag : INVALID_TAG);
}

void Node::addChild(Node* child, int z, int childTag) {
    if (child == nullptr) {
        logWarning("Node::addChild: no child given");
        return;
    }
    if (child->parent != nullptr || child == this) {
        logWarning("Node::addChild: child already has a parent");
        return;
    }
    child->retain();
    child->zOrder = z;
    child->tag = childTag;
    child->arrival = nextArrival++;
    // Parent and list are set before onEnter, so the child can already reach its ancestors from
    // there.
    child->parent = this;
    insertChild(child);
    if (running) {
        child->onEnter();
    }
}

void Node::removeChild(Node* child) {
    auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) {
        return;
    }
    // Out of the list before onExit, but with the parent pointer and reference still in place, so
    // the child stays alive and can look upward while it leaves. The release comes last because it
    // may destroy the child.
    children.erase(found);
    if (child->running) {
        child->onExit();
    }
    child->parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int childTag) {
    if (Node* child = getChildByTag(childTag)) {
        removeChild(child);
    }
}

void Node::removeAllChildren() {
    std::vector<Node*> old;
    // The list is already empty while the children leave, so a removeChild from their onExit does
    // nothing, and a child added then goes into the new list and stays.
    old.swap(children);
    for (Node* child : old) {
        if (child->running) {
            child->onExit();
        }
        child->parent = nullptr;
        child->release();
    }
}

void Node::removeFromParent() {
    if (parent != nullptr) {
        parent->removeChild(this);
    }
}

Node* Node::getChildByTag(int childTag) const {
    for (Node* child : children) {
        if (child->tag == childTag) {
            return child;
        }
    }
    return nullptr;
}

void Node::onEnter() {
    // Set before the loop, so a child added by a callback is entered by addChild at once; the
    // snapshot does not contain it.
    running = true;
    std::vector<Node*> snapshot = retainedSnapshot(children);
    for (Node* child : snapshot) {
        // Skips a child that an earlier sibling's callback removed or already brought in.
        if (child->parent == this && !child->running) {
            child->onEnter();
        }
    }
    releaseAll(snapshot);
}

void Node::onExit() {
    // Cleared first, so a child added while the node is leaving is not entered.
    running = false;
    // Actions and per-frame functions end with the node's time in the running scene.
    stopAllActions();
    Scheduler::getInstance().unscheduleAllForTarget(this);
    std::vector<Node*> snapshot = retainedSnapshot(children);
    for (Node* child : snapshot) {
        if (child->parent == this && child->running) {
            child->onExit();
        }
    }
    releaseAll(snapshot);
}

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        logWarning("Node::runAction: no action given");
        return nullptr;
    }
    ActionManager::getInstance().addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    ActionManager::getInstance().removeAllActionsFromTarget(this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return ActionManager::getInstance().numberOfRunningActionsInTarget(this);
}

void Node::schedule(const std::string& key, std::function<void(float)> callback) {
    Scheduler::getInstance().schedule(this, key, std::move(callback));
}

void Node::unschedule(const std::string& key) {
    Scheduler::getInstance().unschedule(this, key);
}

void Node::addTouchListener(TouchListener* listener) {
    if (listener == nullptr) {
        return;
    }
    // One reference per entry: a listener added twice is listed twice and released twice.
    listener->retain();
    touchListeners.push_back(listener);
}

namespace {

template <class Listener> void hold(std::vector<Listener*>& listeners, Listener* listener) {
    if (listener != nullptr) {
        listener->retain();
        listeners.push_back(listener);
    }
}

} // namespace

void Node::addKeyListener(KeyListener* listener) {
    hold(keyListeners, listener);
}

void Node::addScrollListener(ScrollListener* listener) {
    hold(scrollListeners, listener);
}

void Node::removeAllTouchListeners() {
    std::vector<TouchListener*> old;
    old.swap(touchListeners);
    for (TouchListener* listener : old) {
        listener->release();
    }
}

AffineTransform Node::getNodeToParentTransform() const {
    // The anchor offset below depends on the content size, which a pending layout may still
    // change.
    settleLayout();
    constexpr float degreesToRadians = 3.14159265358979323846f / 180.0f;
    const float tanX = std::tan(skewX * degreesToRadians);
    const float tanY = std::tan(skewY * degreesToRadians);
    // translate(position) * skew * scale * translate(-anchor in points)
    AffineTransform skewScale{scaleX, tanY * scaleX, tanX * scaleY, scaleY, 0, 0};
    Vec2 anchorInPoints{anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
    // For a size of 100 by 40, anchor 0.5, 0.5, scale 2, no skew and position 200, 100, the offset
    // is -100, -40, so the node's origin lands at 100, 60 in the parent.
    Vec2 shifted = skewScale.apply({-anchorInPoints.x, -anchorInPoints.y});
    skewScale.tx = position.x + shifted.x;
    skewScale.ty = position.y + shifted.y;
    return skewScale;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform transform = getNodeToParentTransform();
    for (const Node* p = parent; p != nullptr; p = p->parent) {
        // Each ancestor goes on the outside, up to and including the root's own transform.
        transform = p->getNodeToParentTransform().concat(transform);
    }
    return transform;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // Settled before the size is read, so the size and the transform belong to the same layout.
    settleLayout();
    return getNodeToParentTransform().applyToRect({0, 0, contentSize.width, contentSize.height});
}

void Node::visit(DrawList& list, const AffineTransform& parentTransform) const {
    // A hidden node leaves out its whole subtree, the hooks around the children included.
    if (!visible) {
        return;
    }
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    beforeChildren(list, world);
    // Children with a negative z are drawn behind the node. With z values -1, 0 and 3 the order is
    // the -1 child, the node itself, then 0 and 3.
    auto firstFront = std::find_if(children.begin(), children.end(),
                                   [](const Node* c) { return c->zOrder >= 0; });
    for (auto it = children.begin(); it != firstFront; ++it) {
        (*it)->visit(list, world);
    }
    draw(list, world);
    for (auto it = firstFront; it != children.end(); ++it) {
        (*it)->visit(list, world);
    }
    afterChildren(list, world);
}

void Node::draw(DrawList&, const AffineTransform&) const {}

} // namespace engine
