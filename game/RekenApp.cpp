/*
 * Runs the application's life cycle: title images are prefetched before the launch, then the
 * launch loads the progress, sets up the view and assets, and runs the first scene. Going to the
 * background stops the animation and saves the progress. The frame height decides the asset folder
 * and the device language the image suffix, and both are worked out by the same functions for the
 * prefetch and the launch, so that the prefetched images are the ones used.
 */
#include "game/RekenApp.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/services/Assets.h"
#include "engine/services/TextureCache.h"
#include "game/GameServices.h"
#include "game/PracticeRound.h"
#include "game/RekenIntro.h"
#include "game/ScreenImages.h"
#include "game/Status.h"

using engine::log;

namespace {
constexpr float DESIGN_WIDTH = 320;
constexpr float DESIGN_HEIGHT = 480;
constexpr float LARGE_RESOURCE_WIDTH = 640;
constexpr float SMALL_RESOURCE_WIDTH = 320;
constexpr float HD_MIN_FRAME_HEIGHT = 480;

// A static inside the function, so a host can set the screen before any application object exists.
std::function<engine::Scene*()>& firstScreen() {
    static std::function<engine::Scene*()> make;
    return make;
}
} // namespace

RekenApp::RekenApp() = default;

// The store lives as long as the application object, which ends only with the process.
RekenApp::~RekenApp() {
    // Gives back the reference retained at launch; status is still null when there was no launch.
    engine::safeRelease(status);
}

RekenApp* RekenApp::shared() {
    // The cast is unchecked: it relies on the current application being a RekenApp.
    return static_cast<RekenApp*>(engine::Application::current());
}

void RekenApp::setFirstScreen(std::function<engine::Scene*()> make) {
    firstScreen() = std::move(make);
}

void RekenApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

const char* RekenApp::resourceFolderFor(engine::Size frame) {
    return frame.height >= HD_MIN_FRAME_HEIGHT ? "hd" : "sd";
}

// Decoded while the host opens its window; the launch finds them ready, or waits for them.
void RekenApp::prepareFirstScreen(engine::Size frameSize) {
    // The search path has to be set before the prefetch, which looks the images up by bare name.
    engine::Assets::getInstance().setSearchPaths({resourceFolderFor(frameSize)});
    engine::TextureCache::getInstance().prefetch(
        ScreenImages::title(taalStringFor(getCurrentLanguageCode())));
}

bool RekenApp::applicationDidFinishLaunching() {
    status = Status::create();
    if (status != nullptr) {
        // The pointer is kept beyond this call, so the application holds its own reference.
        status->retain();
        // Loaded before any scene is made, because a practice round is chosen with the stored
        // unlock level.
        status->doLoad();
    }
    log("Taal string |%s| +++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
        getTaalString());

    engine::SceneManager& manager = engine::SceneManager::getInstance();
    if (manager.getView() == nullptr) {
        manager.setView(engine::View::create("My Game"));
    }
    manager.setDisplayStats(false);
    manager.setAnimationInterval(1.0 / 60);

    engine::View* view = manager.getView();
    const engine::Size frame = view->getFrameSize();
    const char* folder = resourceFolderFor(frame);
    float resourceWidth = SMALL_RESOURCE_WIDTH;
    // Must use the same limit as resourceFolderFor, or the scale below would not fit the folder's
    // images.
    if (frame.height >= HD_MIN_FRAME_HEIGHT) {
        resourceWidth = LARGE_RESOURCE_WIDTH;
        log("HD");
    } else {
        log("SD");
    }
    view->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT,
                                  engine::ResolutionPolicy::StretchToFill);
    // Image pixels per design unit: 640 / 320 = 2 for "hd" and 320 / 320 = 1 for "sd".
    manager.setContentScaleFactor(resourceWidth / DESIGN_WIDTH);
    engine::Assets::getInstance().setSearchPaths({folder});

    PracticeRound& practice = PracticeRound::getInstance();
    // The host's own screen goes before a requested practice round, which then stays requested. A
    // round also needs the progress store; without it the title is shown.
    if (firstScreen()) {
        manager.runWithScene(firstScreen()());
    } else if (practice.isRequested() && status != nullptr) {
        manager.runWithScene(practice.firstScene(*status));
    } else {
        manager.runWithScene(RekenIntro::scene());
    }
    GameServices::current().initAd();
    return true;
}

void RekenApp::applicationDidEnterBackground() {
    // The animation stops even when there is no store to save.
    engine::SceneManager::getInstance().stopAnimation();
    if (status == nullptr) {
        log("RekenApp: no progress store to save yet");
        return;
    }
    status->doSave();
}

void RekenApp::applicationWillEnterForeground() {
    engine::SceneManager::getInstance().startAnimation();
}

Status* RekenApp::getStatus() {
    return status;
}

Status* RekenApp::currentStatus() {
    RekenApp* app = shared();
    return app != nullptr ? app->getStatus() : nullptr;
}

const char* RekenApp::getTaalString() {
    // Copied into a string that lives here, while the returned suffix is a literal and stays valid
    // after the call.
    const std::string code = getCurrentLanguageCode();
    log("Language string = |%s|", code.c_str());
    return taalStringFor(code);
}

const char* RekenApp::taalStringFor(const std::string& code) {
    // Only the first two characters count, case-sensitively; a shorter code is never a match.
    if (code.compare(0, 2, "nl") == 0 && code.size() >= 2) {
        return "_nl";
    }
    if (code.compare(0, 2, "es") == 0 && code.size() >= 2) {
        return "_es";
    }
    return "_en";
}

const std::vector<std::string>& RekenApp::languages() {
    static const std::vector<std::string> codes{"en", "nl", "es"};
    return codes;
}

bool RekenApp::speaks(const std::string& code) {
    // "_en" is also the answer for unknown languages, so English needs its own test: "en" passes,
    // while "fr" gets "_en" too but is refused.
    return std::string(taalStringFor(code)) != "_en" || code.compare(0, 2, "en") == 0;
}
