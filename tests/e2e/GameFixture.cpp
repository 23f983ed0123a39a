/*
 * Runs the whole game inside a test: launch() starts it through GameStartup on a temporary
 * settings folder, and advance() ticks the scene manager in fixed steps, so no test waits for real
 * time. SetUp only makes the folder and captures the log, so a test has to launch the game itself
 * before it touches anything. Touches are given in design coordinates and converted to the frame;
 * they share one touch id, so there is one finger at a time. Log lines and the settings file are
 * read back afterwards to check what the game did.
 */
#include "GameFixture.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <utility>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/Assets.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/FileSettingsBackend.h"
#include "engine/services/SettingsStore.h"
#include "game/RekenApp.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"
#include "host/GameStartup.h"

void GameFixture::SetUp() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/reken-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dataDir = pattern;
    // The sink holds a pointer to this fixture, which is why TearDown has to take it away again.
    engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
}

void GameFixture::TearDown() {
    // Ends the game first, while its folder and the log sink still exist.
    quitGame();
    engine::setLogSink({});
    std::string command = "rm -rf '" + dataDir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void GameFixture::launch(const std::string& language, engine::Size frame) {
    // Allows several launches in one test; on the first one it does nothing.
    quitGame();
    StartupConfig config;
    config.assetsRoot = assetsRoot;
    config.settings = std::make_unique<engine::FileSettingsBackend>(dataDir);
    config.languageCode = language;
    config.frameSize = frame;
    config.gameServices = std::make_unique<RecordingGameServices>(gameServiceCalls);
    // Meant for one launch only. A plain move would leave the optional holding an emptied list, so
    // exchange sets it back to none.
    config.practiceFrom = std::exchange(practiceFrom, std::nullopt);
    config.history = std::move(history);
    std::string error;
    ASSERT_NE(GameStartup::start(std::move(config), error), nullptr) << error;
    app = RekenApp::shared();
    ASSERT_NE(app, nullptr);
}

void GameFixture::quitGame() {
    // A null app means launch() was never called or the game has already been ended.
    if (app == nullptr) {
        return;
    }
    GameStartup::tearDown();
    app = nullptr;
}

void GameFixture::advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::SceneManager::getInstance().tick(FRAME);
    }
}

void GameFixture::advanceSeconds(float seconds) {
    // The half rounds to the nearest frame: 1.2 seconds give 72 frames even if the product comes
    // out just under 72.
    advance(static_cast<int>(seconds * 60.0f + 0.5f));
}

engine::Vec2 GameFixture::toFrame(engine::Vec2 design) const {
    return engine::SceneManager::getInstance().getView()->designToFrame(design);
}

void GameFixture::touchDown(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchBegan(1, toFrame(design));
}

void GameFixture::touchMove(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchMoved(1, toFrame(design));
}

void GameFixture::touchUp(engine::Vec2 design) {
    engine::TouchDispatcher::getInstance().touchEnded(1, toFrame(design));
}

// The button sees one frame between down and up. No frame follows the release, so the caller must
// advance to see its effect.
void GameFixture::tap(engine::Vec2 design) {
    touchDown(design);
    advance(1);
    touchUp(design);
}

void GameFixture::tapNode(const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Size size = node->getContentSize();
    // Converts the node's own box to world coordinates, so the tap lands in its middle even when
    // its parents are moved or scaled.
    const engine::Rect box =
        node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
}

Status* GameFixture::status() const {
    return RekenApp::currentStatus();
}

engine::Node* GameFixture::layer(const char* typeName) const {
    engine::Scene* scene = engine::SceneManager::getInstance().getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : scene->getChildren()) {
        if (std::string(child->getTypeName()) == typeName) {
            return child;
        }
    }
    return nullptr;
}

void GameFixture::startLevel(int level) {
    // Set before the scene is made, and only possible after a launch.
    status()->setStartLevel(level);
    engine::SceneManager::getInstance().replaceScene(RekenTafelLayer::scene());
    advance(1);
}

void GameFixture::settle() {
    const engine::SceneManager& manager = engine::SceneManager::getInstance();
    // Gives up after 600 frames, which is ten seconds of game time.
    for (int i = 0; i < 600; ++i) {
        engine::Scene* running = manager.getRunningScene();
        // A scene that was asked for but has not yet begun counts as unfinished too; otherwise
        // this could return before the change starts.
        if (manager.getPendingScene() == nullptr && running != nullptr &&
            !running->isTransition()) {
            return;
        }
        advance(1);
    }
    FAIL() << "the scene change did not finish";
}

bool GameFixture::logged(const std::string& text) const {
    return countLogged(text) > 0;
}

int GameFixture::countLogged(const std::string& text) const {
    int count = 0;
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::vector<std::pair<std::string, int>> GameFixture::settingsOnDisk() const {
    std::vector<std::pair<std::string, int>> out;
    std::ifstream in(settingsFile());
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        // Skips blank lines, comments and lines without a value. From "unlocklevel=4" the pair is
        // unlocklevel and 4; a value that is not a number reads as 0.
        if (line.empty() || line[0] == '#' || equals == std::string::npos) {
            continue;
        }
        out.emplace_back(line.substr(0, equals), std::atoi(line.c_str() + equals + 1));
    }
    return out;
}

// A missing key and a stored 0 give the same answer, and the first of several equal keys counts.
int GameFixture::settingOnDisk(const std::string& key) const {
    for (const auto& [k, v] : settingsOnDisk()) {
        if (k == key) {
            return v;
        }
    }
    return 0;
}
