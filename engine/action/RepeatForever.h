#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs an action again and again, never done. Each round starts afresh from the target's values
// at that moment with the time left over from the round before, so the period stays exact.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    void restartInner();

    ActionInterval* inner = nullptr; // retained
};

} // namespace engine
