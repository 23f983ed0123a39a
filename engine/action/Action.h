#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager steps it every frame.
class Action : public Ref {
public:
    // Called once when the action starts running on a node.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; clears the target. It can come in the middle
    // of a step, from a callback that removed or destroyed the node, so an action that runs
    // other actions checks its target after each of them and stops touching anything once it
    // is gone.
    virtual void stop();
    // Advances the action by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target; }
    int getTag() const { return tag; }
    void setTag(int newTag) { tag = newTag; }

protected:
    Node* target = nullptr; // not retained: the manager drops the action with its node
    int tag = -1;
};

} // namespace engine
