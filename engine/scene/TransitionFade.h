#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

namespace engine {

// Replaces the running scene through a colour: over the first half of the duration the old
// scene fades out to the colour, at half time the new scene enters and then fades in from it.
// At the end the old scene exits and is released, and the new scene becomes the running scene
// by itself (it does not enter a second time). No touch reaches either scene meanwhile.
//
//   SceneManager::getInstance().replaceScene(TransitionFade::create(0.5f, next, {0, 0, 0}));
class TransitionFade : public Scene {
public:
    // Nothing, with a log line, when there is no next scene.
    static TransitionFade* create(float duration, Scene* next, Color3B color = {0, 0, 0});
    bool init() override { return initWithDuration(0, nullptr, {0, 0, 0}); }
    bool initWithDuration(float seconds, Scene* next, Color3B fadeColor);
    ~TransitionFade() override;
    const char* getTypeName() const override { return "TransitionFade"; }

    void takeOverFrom(Scene* outgoing) override;
    bool isTransition() const override { return !finished; }
    void onEnter() override;
    // Also when the fade is cut short (replaced, or the manager reset): both scenes leave.
    void onExit() override;

    void update(float dt);

    Scene* getInScene() const { return inScene; }
    Scene* getOutScene() const { return outScene; }
    float getDuration() const { return duration; }
    // 0 (clear) to 255 (only the colour).
    std::uint8_t getFadeOpacity() const;

    void draw(DrawList& list, const AffineTransform& world) const override;

    TransitionFade() = default;

private:
    bool inSecondHalf() const;
    void finish();
    void releaseScenes();

    Scene* inScene = nullptr;  // retained
    Scene* outScene = nullptr; // retained (the manager's reference, handed over)
    Color3B color{0, 0, 0};
    float duration = 0;
    double elapsed = 0;
    bool finished = false;
};

} // namespace engine
