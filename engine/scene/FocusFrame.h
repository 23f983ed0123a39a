#pragma once

#include <array>

#include "engine/scene/Node.h"

namespace engine {

// The frame that shows which item the keys are on: the one keyboard focus of a scene. It is made
// on first use, lives in the scene above its layers and is drawn around its target as the target
// is now (items slide), while the target is running and shown; its visibility says so too, for
// scene dumps, from one frame to the next.
class FocusFrame : public Node {
public:
    // Far from the game's own tags, so the scene can be asked for it.
    static constexpr int TAG = 2026122301;
    static constexpr int Z_ORDER = 10000;
    static constexpr float THICKNESS = 4;
    // Between the target's box and the frame.
    static constexpr float MARGIN = 2;
    static constexpr Color4B COLOUR{255, 214, 0, 255};

    static FocusFrame* create();
    bool init() override;
    ~FocusFrame() override;
    const char* getTypeName() const override { return "FocusFrame"; }

    // The frame of the scene a node is in, if it has one.
    static FocusFrame* find(const Node* inScene);
    // The same, made and added when the scene has none; null when the node is in no scene.
    static FocusFrame* obtain(Node* inScene);

    // Frames the target from now on (retained); null hides the frame.
    void follow(Node* target);
    Node* getTarget() const { return target; }
    bool isShowing() const;
    // The four sides in design units (bottom, top, left, right), empty while nothing shows.
    std::array<Rect, 4> getSides() const;

    void draw(DrawList& list, const AffineTransform& world) const override;

    FocusFrame() = default;

private:
    bool targetOnShow() const;

    Node* target = nullptr;
};

} // namespace engine
