/*
 * Runs the whole game inside one process so that a caller can start it, step it, touch it and
 * close it again. launch() must succeed before the other calls have anything to act on, and quit()
 * undoes it. Between them the scene manager moves on only through advance(), which the taps and
 * screen openers also use. The settings folder's name doubles as the mark that a launch has
 * something to clean up.
 */
#include "bench/RealGame.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/Assets.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"
#include "game/RekenApp.h"
#include "game/RekenIntro.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"
#include "host/GameStartup.h"

namespace {
// Where the title screen's start button sits, in design units.
constexpr engine::Vec2 START_BUTTON = RekenIntro::START_BUTTON_POSITION;
} // namespace

RealGame::~RealGame() {
    quit();
}

bool RealGame::launch(std::string& error) {
    quit();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/reken-real-game-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error = "no temporary settings folder";
        return false;
    }
    // Folder and log sink are recorded before the start, so a failed start can use quit() to undo
    // both; app is still null then and tearDown() is skipped.
    dataDir = pattern;
    previousSink = engine::setLogSink(nullptr);
    StartupConfig config;
    config.assetsRoot = REKEN_ASSETS_DIR;
    config.settings = std::make_unique<engine::FileSettingsBackend>(dataDir);
    config.languageCode = "en";
    config.frameSize = {640, 960};
    if (GameStartup::start(std::move(config), error) == nullptr) {
        quit();
        return false;
    }
    app = RekenApp::shared();
    return true;
}

void RealGame::quit() {
    if (app != nullptr) {
        GameStartup::tearDown();
        app = nullptr;
    }
    if (!dataDir.empty()) {
        // The error_code form does not throw on a failed removal, which matters because the
        // destructor comes through here.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
        dataDir.clear();
        engine::setLogSink(previousSink);
    }
}

void RealGame::advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::SceneManager::getInstance().tick(FRAME);
    }
}

void RealGame::advanceSeconds(float seconds) {
    // Rounds to the nearest frame: 0.5 s gives 30.5, cut to 30.
    advance(static_cast<int>(seconds * 60.0f + 0.5f));
}

engine::Vec2 RealGame::toFrame(engine::Vec2 design) const {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    if (view == nullptr) {
        return design;
    }
    // Design y runs up and frame y runs down. At scale 2 and height 960, (160, 100) becomes (320,
    // 760).
    return {design.x * view->getScaleX(),
            view->getFrameSize().height - design.y * view->getScaleY()};
}

void RealGame::tap(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchBegan(1, toFrame(design));
    // One frame passes with the finger down; none follows the release, so the caller must advance.
    advance(1);
    engine::TouchDispatcher::getInstance().touchEnded(1, toFrame(design));
}

Status* RealGame::status() const {
    return RekenApp::currentStatus();
}

bool RealGame::isShowing(const char* layerType) const {
    const engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    if (scene == nullptr || scene->isTransition()) {
        return false;
    }
    for (const engine::Node* child : scene->getChildren()) {
        if (std::string(child->getTypeName()) == layerType) {
            return true;
        }
    }
    return false;
}

void RealGame::openLevelSelection() {
    advanceSeconds(0.5f);
    tap(START_BUTTON);
    advanceSeconds(3.0f);
}

void RealGame::openLevel(int level) {
    if (status() == nullptr) {
        return;
    }
    status()->setStartLevel(level);
    engine::SceneManager::getInstance().replaceScene(RekenTafelLayer::scene());
    advanceSeconds(1.0f);
}
