/*
 * Holds the running scene, the scene waiting to replace it and the view, each by a retained
 * reference, and advances the game one frame at a time. A replacement waits as pending until the
 * next tick swaps it in, ahead of the per-frame functions and the actions. Until then the old
 * scene stays the running one, for drawing as well.
 */
#include "engine/core/SceneManager.h"

#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Scene.h"
#include "engine/services/TextureCache.h"

namespace engine {

SceneManager& SceneManager::getInstance() {
    static SceneManager manager;
    return manager;
}

void SceneManager::setView(View* newView) {
    if (newView == view) {
        return;
    }
    // The new view is retained before the old one is released, and the old pointer is overwritten
    // only after that.
    if (newView != nullptr) {
        newView->retain();
    }
    safeRelease(view);
    view = newView;
}

void SceneManager::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        logError("SceneManager: no scene to run");
        return;
    }
    if (runningScene != nullptr) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene = scene;
    scene->onEnter();
}

void SceneManager::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        logError("SceneManager: no scene to replace with");
        return;
    }
    if (runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // The last request before a tick wins: an earlier pending scene is released without having
    // been entered.
    safeRelease(pendingScene);
    pendingScene = scene;
}

// Calls neither onEnter nor onExit, so the caller must already have brought both scenes into the
// right state. The new scene is retained first, which also makes passing the current one harmless.
void SceneManager::setRunningSceneDirectly(Scene* scene) {
    scene->retain();
    Scene* old = runningScene;
    runningScene = scene;
    safeRelease(old);
}

void SceneManager::tick(float dt) {
    if (!animating) {
        return;
    }
    // Frames up to this one's predecessor have been drawn.
    TextureCache::getInstance().startPrefetchesBefore(frames);
    if (pendingScene != nullptr) {
        Scene* outgoing = runningScene;
        runningScene = pendingScene;
        // Cleared before any scene callback runs, so a replacement requested from one of them is
        // kept for the next tick.
        pendingScene = nullptr;
        // The incoming scene now owns the outgoing scene's reference.
        runningScene->takeOverFrom(outgoing);
        // The takeover may already have entered the scene; the check prevents a second onEnter.
        if (!runningScene->isRunning()) {
            runningScene->onEnter();
        }
    }
    Scheduler::getInstance().update(dt);
    ActionManager::getInstance().update(dt);
    // Drained last, so objects autoreleased by this tick's functions and actions live until both
    // have finished.
    AutoreleasePool::getInstance().clear();
    ++frames;
}

void SceneManager::setContentScaleFactor(float factor) {
    // Negated so that NaN is refused along with zero and negative factors; the old factor then
    // stays.
    if (!(factor > 0)) {
        logWarning("SceneManager: content scale factor %g refused", static_cast<double>(factor));
        return;
    }
    contentScaleFactor = factor;
}

Size SceneManager::getWinSize() const {
    return view != nullptr ? view->getDesignResolutionSize() : Size{320, 480};
}

void SceneManager::buildDrawList(DrawList& list) const {
    if (runningScene != nullptr) {
        runningScene->visit(list, AffineTransform{});
    }
}

void SceneManager::reset() {
    safeRelease(pendingScene);
    if (runningScene != nullptr) {
        if (runningScene->isRunning()) {
            runningScene->onExit();
        }
        safeRelease(runningScene);
    }
    TouchDispatcher::getInstance().reset();
    AutoreleasePool::getInstance().clear();
    ActionManager::getInstance().removeAllActions();
    Scheduler::getInstance().unscheduleAll();
    setView(nullptr);
    animating = true;
    displayStats = false;
    animationInterval = 1.0 / 60.0;
    contentScaleFactor = 1.0f;
    frames = 0;
}

} // namespace engine
