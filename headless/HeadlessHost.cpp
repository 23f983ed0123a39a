#include "headless/HeadlessHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "android/NativeEntry.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/services/Assets.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"

#ifndef REKEN_SOURCE_ASSETS_DIR
#define REKEN_SOURCE_ASSETS_DIR "assets"
#endif

namespace {

constexpr int TOUCH_ID = 1;

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executableFolder() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return ".";
    }
    std::string full(path, static_cast<size_t>(length));
    return full.substr(0, full.find_last_of('/'));
}

} // namespace

HeadlessHost::HeadlessHost(HeadlessOptions hostOptions) : options(std::move(hostOptions)) {}

HeadlessHost::~HeadlessHost() {
    shutdown();
    engine::setLogSink({});
    if (logOutput != nullptr && logOutput != stderr) {
        std::fclose(logOutput);
    }
    // A data folder the host made for itself holds nobody's progress: it goes with the run.
    if (madeDataDir) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

void HeadlessHost::openLog() {
    if (options.logFile.empty()) {
        engine::setLogSink({});
        return;
    }
    logOutput = options.logFile == "-" ? stderr : std::fopen(options.logFile.c_str(), "w");
    if (logOutput == nullptr) {
        std::fprintf(stderr, "headless: cannot write the log file %s\n", options.logFile.c_str());
        engine::setLogSink({});
        return;
    }
    std::FILE* out = logOutput;
    engine::setLogSink([out](engine::LogLevel, const std::string& line) {
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
    });
}

bool HeadlessHost::findAssets(std::string& error) {
    std::vector<std::string> candidates = {executableFolder() + "/assets", REKEN_SOURCE_ASSETS_DIR};
    if (!options.assetsDir.empty()) {
        // A folder asked for by name is the only one: falling back would run other assets
        // unnoticed.
        candidates = {options.assetsDir};
    }
    std::string looked;
    for (const std::string& folder : candidates) {
        if (isDirectory(folder + "/hd") && isDirectory(folder + "/sd")) {
            engine::Assets::getInstance().setRootFolder(folder);
            return true;
        }
        looked += "\n  " + folder;
    }
    error = "no assets folder (with hd and sd inside) found; looked in:" + looked;
    return false;
}

bool HeadlessHost::start(std::string& error) {
    openLog();
    if (!findAssets(error)) {
        return false;
    }
    dataDir = options.dataDir;
    if (dataDir.empty()) {
        char pattern[] = "/tmp/rekeneiland-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) {
            error = "cannot make a temporary data folder";
            return false;
        }
        dataDir = made;
        madeDataDir = true;
    }
    engine::DeviceInfo& device = engine::DeviceInfo::getInstance();
    device.setLanguageCode(options.language);
    device.setDefaultFrameSize(
        {static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)});
    engine::SettingsStore::getInstance().setBackend(
        std::make_unique<engine::FileSettingsBackend>(dataDir));

    rekenNativeEntry(nullptr);
    engine::Application* app = engine::Application::current();
    if (app == nullptr) {
        error = "the native entry created no application";
        return false;
    }
    app->launch();
    started = true;
    return true;
}

void HeadlessHost::advanceFrames(int frames) {
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    for (int i = 0; i < frames; ++i) {
        manager.tick(FRAME_SECONDS);
    }
}

engine::Vec2 HeadlessHost::designToFrame(engine::Vec2 design) const {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    return view != nullptr ? view->designToFrame(design) : design;
}

void HeadlessHost::touchDown(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchBegan(TOUCH_ID, designToFrame(design));
}

void HeadlessHost::touchMove(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchMoved(TOUCH_ID, designToFrame(design));
}

void HeadlessHost::touchUp(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchEnded(TOUCH_ID, designToFrame(design));
}

void HeadlessHost::enterBackground() {
    if (engine::Application* app = engine::Application::current()) {
        app->applicationDidEnterBackground();
    }
}

void HeadlessHost::enterForeground() {
    if (engine::Application* app = engine::Application::current()) {
        app->applicationWillEnterForeground();
    }
}

bool HeadlessHost::writeDump(const std::string& path, std::string& error) const {
    return engine::SceneDump::writeRunningScene(path, error);
}

void HeadlessHost::shutdown() {
    if (!started || closed) {
        return;
    }
    closed = true;
    enterBackground();
    // Then the process ends as the app's does: scenes, actions and the application object go,
    // so that nothing the game made is left behind (leak checkers see it all freed).
    engine::SceneManager::getInstance().reset();
    delete engine::Application::current();
    engine::AutoreleasePool::getInstance().clear();
}
