/*
 * Drives the game from the calls of one GL thread. The first usable surface records that thread,
 * opens the data folder, and starts the game, which asks back for its drawing through a callback;
 * later surfaces only replace the renderer. The other entry points first check the thread and then
 * the started flag, and do nothing if either fails. Fingers that are down are kept in a map, so
 * that they can be cancelled together when the surface is replaced, the app pauses or back is
 * pressed.
 */
#include "android/AndroidHost.h"

#include "android/JniGameServices.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/FileSettingsBackend.h"
#include "host/AssetFolder.h"
#include "host/GameStartup.h"
#include "host/SaveWatch.h"

bool AndroidHost::surfaceCreated(engine::Size frame, const AndroidSetup& setup,
                                 std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) {
        error = "the GL surface has no size";
        return false;
    }
    // A new surface may come with a new GL thread (the activity was made anew): that thread
    // is the game's from now on.
    gameThread.store(std::this_thread::get_id());
    // The flag stays false after a failed start, so the next surface tries the whole start again.
    if (!started) {
        return startGame(frame, setup, error);
    }
    cancelTouches();
    surfaceChanged(frame);
    return startDrawing(error);
}

bool AndroidHost::startGame(engine::Size frame, const AndroidSetup& setup, std::string& error) {
    StartupConfig config;
    config.assetsRoot = AssetFolder::find(setup.assetsFolder, {}, error);
    if (config.assetsRoot.empty()) {
        return false;
    }
    // A start that failed after the folder was locked left the lock held: let go of it first.
    dataFolder = std::make_unique<DataFolder>();
    if (!dataFolder->open(setup.dataFolder, error)) {
        return false;
    }
    config.settings = std::make_unique<SaveWatch>(
        std::make_unique<engine::FileSettingsBackend>(setup.dataFolder));
    config.languageCode = setup.languageCode.empty() ? "en" : setup.languageCode;
    config.frameSize = frame;
    config.gameServices = std::make_unique<JniGameServices>();
    // The activity's GL surface view made the context the game asks for before this call.
    config.makeContext = [this](const engine::GLContextAttrs& attrs, engine::Size&,
                                std::string& failure) {
        engine::log("Android: context with RGBA %d/%d/%d/%d, depth %d, stencil %d asked",
                    attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                    attrs.depthBits, attrs.stencilBits);
        return startDrawing(failure);
    };
    if (GameStartup::start(std::move(config), error) == nullptr) {
        // The callback may already have made a renderer before the start failed.
        renderer.reset();
        return false;
    }
    started = true;
    return true;
}

// On failure the renderer stays null; in a game that was already started, drawFrame then keeps
// ticking without drawing.
bool AndroidHost::startDrawing(std::string& error) {
    renderer = std::make_unique<engine::GLRenderer>();
    std::string rendererError;
    if (!renderer->init(rendererError)) {
        error = "cannot draw: " + rendererError;
        renderer.reset();
        return false;
    }
    return true;
}

void AndroidHost::surfaceChanged(engine::Size frame) {
    if (!onGameThread("surface changed") || !started || frame.width <= 0 || frame.height <= 0) {
        return;
    }
    if (engine::View* view = engine::SceneManager::getInstance().getView()) {
        view->setFrameSize(frame);
    }
}

void AndroidHost::drawFrame() {
    if (!onGameThread("draw frame") || !started) {
        return;
    }
    // The step is fixed, not measured: 90 calls move the game on by 1.5 seconds, however long they
    // took.
    engine::SceneManager::getInstance().tick(FRAME_SECONDS);
    if (renderer != nullptr) {
        renderer->renderRunningScene();
    }
}

void AndroidHost::touchDown(int id, engine::Vec2 pixel) {
    if (!onGameThread("touch down") || !started) {
        return;
    }
    // An id that comes down again without going up: the dispatcher ends its old touch.
    touches[id] = pixel;
    engine::TouchDispatcher::getInstance().touchBegan(id, pixel);
}

void AndroidHost::touchMove(int id, engine::Vec2 pixel) {
    if (!onGameThread("touch move") || !started) {
        return;
    }
    auto known = touches.find(id);
    if (known == touches.end()) {
        return; // it went down before the game could see it
    }
    // Keeps the latest position, which is where cancelTouches will end this touch.
    known->second = pixel;
    engine::TouchDispatcher::getInstance().touchMoved(id, pixel);
}

void AndroidHost::touchUp(int id, engine::Vec2 pixel) {
    // The order of the tests matters: erase runs only once the thread is known to be right, so
    // another thread cannot alter the map. It returns 0 for a finger already cancelled, for
    // instance by a pause, and the dispatcher then gets no second ending for it.
    if (!onGameThread("touch up") || !started || touches.erase(id) == 0) {
        return;
    }
    engine::TouchDispatcher::getInstance().touchEnded(id, pixel);
}

void AndroidHost::touchCancel(int id, engine::Vec2 pixel) {
    if (!onGameThread("touch cancel") || !started || touches.erase(id) == 0) {
        return;
    }
    engine::TouchDispatcher::getInstance().touchCancelled(id, pixel);
}

void AndroidHost::cancelTouches() {
    engine::TouchDispatcher& dispatcher = engine::TouchDispatcher::getInstance();
    for (const auto& [id, pixel] : touches) {
        dispatcher.touchCancelled(id, pixel);
    }
    touches.clear();
}

void AndroidHost::pause() {
    if (!onGameThread("pause") || !started) {
        return;
    }
    cancelTouches();
    GameStartup::enterBackground();
}

void AndroidHost::resume() {
    if (!onGameThread("resume") || !started) {
        return;
    }
    GameStartup::enterForeground();
}

bool AndroidHost::backPressed() {
    if (onGameThread("back pressed") && started) {
        cancelTouches();
    }
    return false;
}

// A default thread id belongs to no running thread, so it stands for "no surface yet". The owner
// is atomic because this check is made from other threads as well; started and touches are not,
// which is why callers ask here before reading them.
bool AndroidHost::onGameThread(const char* call) const {
    const std::thread::id owner = gameThread.load();
    if (owner == std::this_thread::get_id()) {
        return true;
    }
    if (owner == std::thread::id()) {
        return false; // no surface yet: nothing to do
    }
    engine::logError("Android: %s called off the GL thread; ignored (queue it on the GL view)",
                     call);
    return false;
}
