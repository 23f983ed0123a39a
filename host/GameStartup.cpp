#include "host/GameStartup.h"

#include "android/NativeEntry.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/Assets.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/SettingsStore.h"
#include "game/PracticeHistory.h"

namespace {

const char* const VIEW_NAME = "Rekeneiland";

void registerBackends(StartupConfig& config) {
    engine::Assets::getInstance().setRootFolder(config.assetsRoot);
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.reset();
    if (config.settings) {
        settings.setBackend(std::move(config.settings));
    }
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.resumeAll(); // a new start is in the foreground
    audio.clearEvents();
    if (config.audio) {
        audio.setBackend(std::move(config.audio));
    }
    PracticeHistory::getInstance().setBackend(std::move(config.history));
}

void createView(engine::Size frameSize) {
    engine::DeviceInfo::getInstance().setDefaultFrameSize(frameSize);
    engine::SceneManager::getInstance().setView(engine::View::create(VIEW_NAME));
}

} // namespace

engine::Application* GameStartup::start(StartupConfig config, std::string& error) {
    tearDown();
    registerBackends(config);
    engine::DeviceInfo::getInstance().setLanguageCode(config.languageCode);
    createView(config.frameSize);

    rekenNativeEntry(nullptr);
    engine::Application* app = engine::Application::current();
    if (app == nullptr) {
        error = "the native entry created no application";
        return nullptr;
    }
    app->initGLContextAttrs();
    if (config.makeContext) {
        engine::Size frame = config.frameSize;
        if (!config.makeContext(engine::Application::getGLContextAttrs(), frame, error)) {
            tearDown();
            return nullptr;
        }
        engine::DeviceInfo::getInstance().setDefaultFrameSize(frame);
        engine::SceneManager::getInstance().getView()->setFrameSize(frame);
    }
    if (!app->applicationDidFinishLaunching()) {
        error = "the game did not launch";
        tearDown();
        return nullptr;
    }
    return app;
}

void GameStartup::tearDown() {
    engine::SceneManager::getInstance().reset();
    engine::TouchDispatcher::getInstance().reset();
    engine::AutoreleasePool::getInstance().clear();
    delete engine::Application::current();
    engine::AutoreleasePool::getInstance().clear();
    engine::SettingsStore::getInstance().reset();
    PracticeHistory::getInstance().setBackend(nullptr);
}

void GameStartup::enterBackground() {
    // Silent in the background, music and effects alike; then the game saves.
    engine::AudioEngine::getInstance().pauseAll();
    if (engine::Application* app = engine::Application::current()) {
        app->applicationDidEnterBackground();
    }
}

void GameStartup::enterForeground() {
    engine::AudioEngine::getInstance().resumeAll();
    if (engine::Application* app = engine::Application::current()) {
        app->applicationWillEnterForeground();
    }
}
