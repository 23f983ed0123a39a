#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what is on screen. Covers the design space.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getTypeName() const override { return "Scene"; }

    // Called by the scene manager when this scene replaces the running one. By default the
    // outgoing scene leaves at once; a transition keeps it on screen for a while.
    virtual void takeOverFrom(Scene* outgoing);
    // A transition takes no touches while it runs.
    virtual bool isTransition() const { return false; }
};

} // namespace engine
