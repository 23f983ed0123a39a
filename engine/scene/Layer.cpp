/*
 * Makes an autoreleased node whose content size is the window size read at init.
 */
#include "engine/scene/Layer.h"

#include "engine/core/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(SceneManager::getInstance().getWinSize());
    return true;
}

} // namespace engine
