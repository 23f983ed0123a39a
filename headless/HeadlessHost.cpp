/*
 * Runs the game at the command of its caller, who supplies each frame and each input. start opens
 * the log, the assets and the data folder and then begins the first child's turn; after that
 * advanceFrames ticks the game, and the touch, key and wheel methods pass input to the engine's
 * dispatchers. When another child is asked for, the current game is saved, torn down and started
 * again between two ticks. shutdown saves and frees the game, and the destructor calls it too.
 */
#include "headless/HeadlessHost.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "host/AssetFolder.h"
#include "host/ChildCommands.h"
#include "host/FolderFamily.h"
#include "host/GameStartup.h"
#include "host/OutputFile.h"
#include "host/SaveWatch.h"
#include "host/SqliteHistory.h"
#include "host/TurnStores.h"

namespace {
// Down, move and up share this id, so together they form the track of one finger.
constexpr int TOUCH_ID = 1;
} // namespace

HeadlessHost::HeadlessHost(HeadlessOptions hostOptions) : options(std::move(hostOptions)) {}

HeadlessHost::~HeadlessHost() {
    // Comes first because going to the background saves the game, which needs the data folder, and
    // because the log should still be open for its messages.
    shutdown();
    logOutput.close();
    // A data folder the host made for itself holds nobody's progress: it goes with the run.
    if (madeDataDir) {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

bool HeadlessHost::openDataDir(std::string& error) {
    dataDir = options.dataDir;
    if (dataDir.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/rekeneiland-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) {
            error = "cannot make a temporary data folder";
            return false;
        }
        dataDir = made;
        // Set only for a folder made here, so a folder named in the options is never deleted by
        // the destructor.
        madeDataDir = true;
    }
    if (!dataFolder.open(dataDir, error)) {
        return false;
    }
    family = std::make_unique<FamilyPlay>(std::make_unique<FolderFamily>(dataDir));
    const int status = family->firstTurn(options.children, firstTurn, error);
    // A success is noted as 1, so that if a later part of the start fails the status is not 0.
    failureStatus = status != 0 ? status : 1;
    // The autoplayer plays from the title, and the monkey's check reads one child's progress:
    // neither can answer who is playing.
    if (status == 0 && firstTurn.picker &&
        (options.autoplayLevels > 0 || !options.screenshotsDir.empty() ||
         options.monkeyActions > 0)) {
        error = "several children: choose one with --child NAME";
        failureStatus = ChildCommands::EXIT_REFUSED;
        return false;
    }
    return status == 0;
}

bool HeadlessHost::start(std::string& error) {
    // The log opens before the other steps so that their messages can reach it.
    if (!logOutput.open(options.logFile, error)) {
        return false;
    }
    assetsRoot = AssetFolder::find(options.assetsDir, AssetFolder::defaultCandidates(), error);
    if (assetsRoot.empty()) {
        return false;
    }
    GameStartup::prepareFirstScreen(assetsRoot, options.language, frameSize());
    if (!openDataDir(error)) {
        return false;
    }
    SaveWatch::resetCount();
    if (!startTurn(firstTurn, error)) {
        return false;
    }
    // Set only after a successful first turn; until then shutdown has nothing to save or tear
    // down.
    started = true;
    // As the desktop host says it: a timing to follow in the log (scripts/bench reads it).
    const std::chrono::duration<double, std::milli> launch =
        std::chrono::steady_clock::now() - createdAt;
    engine::log("Headless: first frame %.1f ms after the start", launch.count());
    return true;
}

bool HeadlessHost::startTurn(const FamilyPlay::Turn& turn, std::string& error) {
    StartupConfig config;
    config.assetsRoot = assetsRoot;
    historyToCheck = TurnStores::open(turn, options.practice, config);
    childDir = turn.place;
    family->prepare(turn, config);
    // The config is moved into GameStartup::start, so everything the game needs has to be filled
    // in before that call.
    config.languageCode = options.language;
    config.frameSize = frameSize();
    if (GameStartup::start(std::move(config), error) == nullptr) {
        // Forgets the history of a failed start, so that advanceFrames does not flush it later.
        historyToCheck = nullptr;
        return false;
    }
    if (historyToCheck != nullptr) {
        historyToCheck->startCheck(); // the launch made the first frame
    }
    return true;
}

engine::Size HeadlessHost::frameSize() const {
    return {static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)};
}

void HeadlessHost::changeChildIfAsked() {
    FamilyPlay::Turn next;
    if (family == nullptr || closed || !family->takeChange(next)) {
        return;
    }
    // The order matters: the save needs the running game, and the old game must be gone before
    // startTurn opens the next child's stores.
    enterBackground(); // saves the child playing now
    GameStartup::tearDown();
    std::string error;
    if (!startTurn(next, error)) {
        engine::logWarning("headless: the game did not start again: %s", error.c_str());
    } else if (historyToCheck != nullptr) {
        historyToCheck->flush(true); // as at the first start: the check ends before the next tick
        historyToCheck = nullptr;
    }
}

bool HeadlessHost::progressKept() const {
    return SaveWatch::progressKept();
}

void HeadlessHost::advanceFrames(int frames) {
    if (historyToCheck != nullptr) {
        // Scripted runs stay deterministic: the check ends before the first tick after launch.
        historyToCheck->flush(true);
        historyToCheck = nullptr;
    }
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    for (int i = 0; i < frames; ++i) {
        // Asked before each tick, so a change requested during one frame takes effect before the
        // next, even within a single call.
        changeChildIfAsked();
        // Each tick gets the same time step whatever the clock says, so the game's time depends
        // only on the number of frames.
        manager.tick(FRAME_SECONDS);
    }
    // A negative number runs no ticks and must not lower the total either.
    framesAdvanced += frames > 0 ? frames : 0;
}

engine::Vec2 HeadlessHost::designToFrame(engine::Vec2 design) const {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    // Without a view there is no scaling to apply, and the point is passed on as it is.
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

void HeadlessHost::keyDown(const std::string& name) {
    engine::KeyDispatcher::getInstance().keyDown(name);
}

void HeadlessHost::keyUp(const std::string& name) {
    engine::KeyDispatcher::getInstance().keyUp(name);
}

void HeadlessHost::wheel(float notches) {
    engine::ScrollDispatcher::getInstance().scroll(notches);
}

void HeadlessHost::enterBackground() {
    // Key input is cancelled before the game goes to the background.
    engine::KeyDispatcher::getInstance().cancel();
    GameStartup::enterBackground();
}

void HeadlessHost::enterForeground() {
    GameStartup::enterForeground();
}

bool HeadlessHost::writeDump(const std::string& path, std::string& error) const {
    return OutputFile::write(path, engine::SceneDump::dumpRunningScene() + "\n", error);
}

void HeadlessHost::shutdown() {
    if (!started || closed) {
        return;
    }
    // Set before the work starts, so the destructor's call after an explicit shutdown returns at
    // once and changeChildIfAsked starts no new turn.
    closed = true;
    enterBackground();
    // Then the process ends as the app's does: everything the game made is freed (leak checkers
    // see it all go).
    GameStartup::tearDown();
}
