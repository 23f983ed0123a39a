#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Scales a node from its scale when the action starts to a scale, uniform or per axis.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float startScaleX = 1, startScaleY = 1;
    float endScaleX = 1, endScaleY = 1;
};

} // namespace engine
