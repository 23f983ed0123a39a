#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class DrawList;
class KeyListener;
class ScrollListener;
class TouchListener;

// The base of everything in a scene. A position places the anchor point of the node in its
// parent's space; children are drawn in z order, equal z in the order they were added.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // Class name as written in code, for scene dumps.
    virtual const char* getTypeName() const { return "Node"; }
    // Appends what the node shows to its scene-dump object, as ,"key":value pairs.
    virtual void appendDumpFields(std::string&) const {}

    void setPosition(Vec2 p) { position = p; }
    void setPosition(float x, float y) { position = {x, y}; }
    Vec2 getPosition() const { return position; }
    void setAnchorPoint(Vec2 a) { anchorPoint = a; }
    Vec2 getAnchorPoint() const { return anchorPoint; }
    virtual void setContentSize(Size s) { contentSize = s; }
    Size getContentSize() const {
        settleLayout();
        return contentSize;
    }
    void setScale(float s) { scaleX = scaleY = s; }
    void setScaleX(float s) { scaleX = s; }
    void setScaleY(float s) { scaleY = s; }
    float getScale() const { return scaleX; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    // Skew angles in degrees.
    void setSkewX(float degrees) { skewX = degrees; }
    void setSkewY(float degrees) { skewY = degrees; }
    float getSkewX() const { return skewX; }
    float getSkewY() const { return skewY; }
    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void setColor(Color3B c) { color = c; }
    Color3B getColor() const { return color; }
    void setOpacity(std::uint8_t o) { opacity = o; }
    std::uint8_t getOpacity() const { return opacity; }
    void setTag(int t) { tag = t; }
    int getTag() const { return tag; }
    int getLocalZOrder() const { return zOrder; }
    void setLocalZOrder(int z);

    // Children: the parent retains each child.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int childTag);
    void removeChild(Node* child);
    void removeChildByTag(int childTag);
    void removeAllChildren();
    void removeFromParent();
    Node* getChildByTag(int childTag) const;
    const std::vector<Node*>& getChildren() const { return children; }
    Node* getParent() const { return parent; }

    // In the running scene: between onEnter and onExit.
    bool isRunning() const { return running; }
    virtual void onEnter();
    virtual void onExit();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    std::size_t getNumberOfRunningActions() const;

    // Per-frame function, called with dt while the node is running.
    void schedule(const std::string& key, std::function<void(float)> callback);
    void unschedule(const std::string& key);

    // Touch listeners held by the node, asked in drawing order while it is running.
    void addTouchListener(TouchListener* listener);
    void removeAllTouchListeners();
    const std::vector<TouchListener*>& getTouchListeners() const { return touchListeners; }
    // Key and wheel listeners, asked in the same order.
    void addKeyListener(KeyListener* listener);
    const std::vector<KeyListener*>& getKeyListeners() const { return keyListeners; }
    void addScrollListener(ScrollListener* listener);
    const std::vector<ScrollListener*>& getScrollListeners() const { return scrollListeners; }

    // Transforms: local to parent, local to world (the scene), world point to local.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // Appends the node and its visible children, in drawing order, to a draw list.
    void visit(DrawList& list, const AffineTransform& parentTransform) const;
    // Draws the node itself; world maps content coordinates to design units.
    virtual void draw(DrawList& list, const AffineTransform& world) const;
    // Called around the children's drawing (clipping nodes).
    virtual void beforeChildren(DrawList&, const AffineTransform&) const {}
    virtual void afterChildren(DrawList&, const AffineTransform&) const {}

    // Opacity and colour as drawn.
    Color4B getDisplayedColor() const { return {color.r, color.g, color.b, opacity}; }

    Node() = default;

protected:
    // For a node whose size is worked out later (a label's text, often replaced right after it
    // is made): whoever first needs the size, the transform or the drawing lays it out.
    void setLayoutPending(bool pending) { layoutPending = pending; }
    virtual void layOut() {}
    void settleLayout() const {
        if (layoutPending) {
            // Nodes are never const objects; only their layout is late.
            Node* self = const_cast<Node*>(this);
            self->layoutPending = false;
            self->layOut();
        }
    }

private:
    void insertChild(Node* child);

    Vec2 position;
    Vec2 anchorPoint;
    Size contentSize;
    float scaleX = 1, scaleY = 1;
    float skewX = 0, skewY = 0;
    bool visible = true;
    Color3B color;
    std::uint8_t opacity = 255;
    int tag = INVALID_TAG;
    int zOrder = 0;
    unsigned arrival = 0;
    bool running = false;
    bool layoutPending = false;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::vector<TouchListener*> touchListeners;
    std::vector<KeyListener*> keyListeners;
    std::vector<ScrollListener*> scrollListeners;
};

} // namespace engine
