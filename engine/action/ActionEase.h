#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs another action along an easing curve: the inner action is shown at ease(t) instead of
// t. Curves map 0 to 0 and 1 to 1 exactly; in between they may leave 0..1 (overshoot).
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner; }

protected:
    bool initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;

private:
    ActionInterval* inner = nullptr; // retained
};

} // namespace engine
