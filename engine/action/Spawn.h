#pragma once

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs its actions at the same time, all starting together. It lasts as long as its longest
// part; each shorter part ends on its own end value at its own time.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<ActionInterval*> actions);
    bool init(std::initializer_list<ActionInterval*> actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    struct Part {
        ActionInterval* action; // retained
        bool running;
    };
    // The fraction of a part's own time reached at fraction t of the whole.
    float partFraction(const ActionInterval* action, float t) const;

    std::vector<Part> parts;
};

} // namespace engine
