/*
 * Shows two scenes one after the other under a coloured quad that thickens and then thins.
 * takeOverFrom receives the old scene, onEnter schedules update, and update adds up time, lets the
 * new scene enter at half time and calls finish at the end. The phase is not stored: inSecondHalf
 * asks whether the incoming scene is running. If the fade stops early, releaseScenes lets go of
 * both scenes.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
const char* const UPDATE_KEY = "TransitionFade::update";
// Frame steps add up in float; a fade of 0.5 s must end on its 30th step of 1/60 s.
constexpr double TIME_TOLERANCE = 1e-5;
} // namespace

TransitionFade* TransitionFade::create(float duration, Scene* next, Color3B color) {
    TransitionFade* fade = new (std::nothrow) TransitionFade();
    if (fade == nullptr) {
        return nullptr;
    }
    if (!fade->initWithDuration(duration, next, color)) {
        delete fade;
        return nullptr;
    }
    fade->autorelease();
    return fade;
}

bool TransitionFade::initWithDuration(float seconds, Scene* next, Color3B fadeColor) {
    if (next == nullptr) {
        logWarning("TransitionFade: no scene to fade to");
        return false;
    }
    if (!Scene::init()) {
        return false;
    }
    // Retained after the checks that can fail, and given back in finish or releaseScenes.
    next->retain();
    inScene = next;
    duration = std::max(0.0f, seconds);
    color = fadeColor;
    return true;
}

TransitionFade::~TransitionFade() {
    releaseScenes();
}

void TransitionFade::takeOverFrom(Scene* outgoing) {
    safeRelease(outScene);
    outScene = outgoing;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    schedule(UPDATE_KEY, [this](float dt) { update(dt); });
}

void TransitionFade::onExit() {
    Scene::onExit();
    releaseScenes();
}

void TransitionFade::releaseScenes() {
    for (Scene** scene : {&outScene, &inScene}) {
        // Before half time the incoming scene has not entered, so it is released without an exit.
        if (*scene != nullptr && (*scene)->isRunning()) {
            (*scene)->onExit();
        }
        safeRelease(*scene);
    }
}

void TransitionFade::update(float dt) {
    if (finished || inScene == nullptr) {
        return;
    }
    elapsed += dt;
    // With steps of 1/60 s and a duration of 0.5 s the new scene enters on step 15. One long step,
    // or a duration of 0, enters and finishes in the same call.
    if (!inSecondHalf() && elapsed + TIME_TOLERANCE >= duration / 2.0) {
        // The new scene's per-frame functions and music start as soon as it can be seen.
        inScene->onEnter();
    }
    if (elapsed + TIME_TOLERANCE >= duration) {
        finish();
    }
}

bool TransitionFade::inSecondHalf() const {
    return inScene != nullptr && inScene->isRunning();
}

void TransitionFade::finish() {
    finished = true;
    Scene* incoming = inScene;
    // Cleared so that releaseScenes, run later by the destructor, does not make the new scene
    // exit.
    inScene = nullptr;
    if (outScene != nullptr && outScene->isRunning()) {
        outScene->onExit();
    }
    safeRelease(outScene);
    // This fade's own time is over; its per-frame function stops with it. The scheduler holds
    // a reference to it until this call returns.
    Scene::onExit();
    SceneManager& manager = SceneManager::getInstance();
    if (manager.getRunningScene() == this) {
        manager.setRunningSceneDirectly(incoming);
    }
    // Gives up the reference from initWithDuration after the handover, so the scene is alive
    // during it.
    incoming->release();
}

std::uint8_t TransitionFade::getFadeOpacity() const {
    if (finished) {
        return 0;
    }
    const double half = duration / 2.0;
    double covered = 1.0;
    // For a 0.5 s fade, 0.125 s in gives 0.125 / 0.25 = 0.5, rounded to 128; 0.375 s gives the
    // same on the way back. A duration of 0 skips the division and stays fully covered until
    // finished.
    if (half > 0) {
        covered = inSecondHalf() ? 1.0 - (elapsed - half) / half : elapsed / half;
    }
    return static_cast<std::uint8_t>(std::lround(std::clamp(covered, 0.0, 1.0) * 255.0));
}

void TransitionFade::draw(DrawList& list, const AffineTransform& world) const {
    if (const Scene* shown = inSecondHalf() ? inScene : outScene) {
        shown->visit(list, world);
    }
    const Size size = getContentSize();
    list.add(makeQuad(world, {0, 0, size.width, size.height}, nullptr, 0, 0, 1, 1,
                      {color.r, color.g, color.b, getFadeOpacity()}, BlendMode::Normal));
}

} // namespace engine
