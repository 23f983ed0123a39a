/*
 * Makes scenes as large as the manager's window size and lets a new scene retire the one it
 * replaces.
 */
#include "engine/scene/Scene.h"

#include "engine/core/SceneManager.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(SceneManager::getInstance().getWinSize());
    return true;
}

void Scene::takeOverFrom(Scene* outgoing) {
    if (outgoing->isRunning()) {
        outgoing->onExit();
    }
    // Gives up a reference to the outgoing scene, which may destroy it, so onExit() has to come
    // first.
    outgoing->release();
}

} // namespace engine
