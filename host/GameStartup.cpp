#include "host/GameStartup.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/Assets.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/SettingsStore.h"
#include "game/NativeEntry.h"
#include "game/PracticeHistory.h"
#include "game/PracticeRound.h"
#include "game/RekenApp.h"

namespace {

const char* const VIEW_NAME = "Rekeneiland";

// The application the last successful start launched. An application that has not launched yet
// was made by the native entry when the library was loaded (Android): a start takes it over.
engine::Application* launchedApplication = nullptr;

// Frees what the game made; the application too unless it is one still waiting for its launch.
void freeGame(bool keepWaitingApplication) {
    engine::SceneManager::getInstance().reset();
    engine::TouchDispatcher::getInstance().reset();
    engine::KeyDispatcher::getInstance().reset();
    engine::AutoreleasePool::getInstance().clear();
    engine::Application* app = engine::Application::current();
    if (!keepWaitingApplication || app == launchedApplication) {
        delete app;
        launchedApplication = nullptr;
    }
    engine::AutoreleasePool::getInstance().clear();
    engine::SettingsStore::getInstance().reset();
    PracticeHistory::getInstance().setBackend(nullptr);
    PracticeRound::getInstance().clear();
    GameServices::install(nullptr);
}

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
    GameServices::install(std::move(config.gameServices));
    if (config.practiceFrom) {
        PracticeRound::getInstance().request(std::move(*config.practiceFrom));
    }
}

void createView(engine::Size frameSize) {
    engine::DeviceInfo::getInstance().setDefaultFrameSize(frameSize);
    engine::SceneManager::getInstance().setView(engine::View::create(VIEW_NAME));
}

} // namespace

engine::Application* GameStartup::start(StartupConfig config, std::string& error) {
    freeGame(true);
    registerBackends(config);
    engine::DeviceInfo::getInstance().setLanguageCode(config.languageCode);
    RekenApp::setFirstScreen(std::move(config.firstScreen));
    createView(config.frameSize);

    if (engine::Application::current() == nullptr) {
        rekenNativeEntry(nullptr);
    }
    engine::Application* app = engine::Application::current();
    if (app == nullptr) {
        error = "the native entry created no application";
        return nullptr;
    }
    app->initGLContextAttrs();
    app->prepareFirstScreen(config.frameSize);
    if (config.makeContext) {
        engine::Size frame = config.frameSize;
        if (!config.makeContext(engine::Application::getGLContextAttrs(), frame, error)) {
            freeGame(true); // not launched: a later start may still use it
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
    launchedApplication = app;
    return app;
}

void GameStartup::prepareFirstScreen(const std::string& assetsRoot, const std::string& languageCode,
                                     engine::Size frameSize) {
    engine::Assets::getInstance().setRootFolder(assetsRoot);
    engine::DeviceInfo::getInstance().setLanguageCode(languageCode);
    if (engine::Application::current() == nullptr) {
        rekenNativeEntry(nullptr); // not launched yet: start() takes it over
    }
    if (engine::Application* app = engine::Application::current()) {
        app->prepareFirstScreen(frameSize);
    }
}

void GameStartup::tearDown() {
    freeGame(false);
}

void GameStartup::enterBackground() {
    // Silent in the background, music and effects alike; then the game saves.
    engine::AudioEngine::getInstance().pauseAll();
    if (engine::Application* app = engine::Application::current()) {
        app->applicationDidEnterBackground();
    }
    // The app may be ended in the background: what was answered is committed first.
    PracticeHistory::getInstance().flush(true);
    engine::SettingsStore::getInstance().waitForSaves();
    GameServices::current().flush();
}

void GameStartup::enterForeground() {
    engine::AudioEngine::getInstance().resumeAll();
    if (engine::Application* app = engine::Application::current()) {
        app->applicationWillEnterForeground();
    }
}
