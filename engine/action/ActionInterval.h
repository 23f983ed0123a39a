#pragma once

#include "engine/action/Action.h"

namespace engine {

// An action that takes a fixed time. Each step adds its dt to the elapsed time and shows the
// action at the matching fraction t = elapsed / duration, clamped to 0..1, so the last step
// always shows t = 1 exactly. Composites drive their parts through update(t) directly.
class ActionInterval : public Action {
public:
    float getDuration() const { return duration; }
    float getElapsed() const { return elapsed; }

    // Starts counting from zero; subclasses read their start values from the target here.
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Shows the action at fraction t of its time. Easings may pass t outside 0..1.
    virtual void update(float t) = 0;

protected:
    // A negative or non-numeric duration counts as zero: such an action ends on its first step.
    bool initWithDuration(float seconds);
    // from at t = 0, exactly to at t = 1, straight in between (and beyond, for easings).
    static float interpolate(float from, float to, float t);

private:
    float duration = 0;
    float elapsed = 0;
};

} // namespace engine
