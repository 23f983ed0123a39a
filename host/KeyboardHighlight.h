#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class ColorLayer;
}

// The frame that shows which button or tile the arrow keys are on. It lives in the running scene
// above the game's layers and follows its target every frame (tiles slide when pages turn).
class KeyboardHighlight : public engine::Node {
public:
    // Far from the game's own tags, so the scene can be asked for it.
    static constexpr int TAG = 2026122301;
    static constexpr int Z_ORDER = 10000;

    // Shown only while this says so (a level's buttons disappear under its completion).
    using Condition = std::function<bool()>;

    static KeyboardHighlight* create();
    bool init() override;
    ~KeyboardHighlight() override;
    const char* getTypeName() const override { return "KeyboardHighlight"; }

    // The highlight of the running scene, made and added when it has none; null without a scene.
    static KeyboardHighlight* inRunningScene();
    // The highlight of the running scene if there is one.
    static KeyboardHighlight* findInRunningScene();

    // Frames the target from now on (retained); null hides the highlight.
    void follow(engine::Node* target, Condition shownWhile = {});
    // The node framed now, or null when hidden.
    engine::Node* getTarget() const { return target; }
    bool isShowing() const;

private:
    void update();
    bool targetOnShow() const;

    engine::Node* target = nullptr;
    Condition condition;
    engine::ColorLayer* edges[4] = {};
};
