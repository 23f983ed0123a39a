#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs its actions one after the other. Time left over when one part ends goes to the next, so
// one large step can end several parts, each shown at its end value and each callback called
// once. A part reads its start values from the target when it is reached.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<ActionInterval*> actions);
    static Sequence* createWithTwoActions(ActionInterval* first, ActionInterval* second);
    bool init(std::initializer_list<ActionInterval*> actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    void startPart(std::size_t index);
    void finishCurrentPart();

    std::vector<ActionInterval*> parts; // retained
    std::vector<float> partStarts;      // in seconds from the start of the sequence
    std::size_t current = 0;
    bool currentStarted = false;
};

} // namespace engine
