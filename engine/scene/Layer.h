#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A full-screen node that groups the parts of a screen.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* getTypeName() const override { return "Layer"; }
};

} // namespace engine
