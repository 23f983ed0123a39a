#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/PracticeAnswer.h"
#include "game/PracticeHistoryBackend.h"
#include "tests/support/RecordingGameServices.h"

namespace engine {
class Node;
}
class RekenApp;
class Status;

// Launches the real game as a host does (settings file in a temporary folder, real assets,
// 640 x 960 frame) and drives it with exact frames and touches at design coordinates.
class GameFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // Launches (again) with a device language and frame size; the settings folder stays.
    void launch(const std::string& language = "en", engine::Size frame = {640, 960});
    // Ends the running game as closing the app would, keeping the settings folder.
    void quitGame();

    void advance(int frames = 1);
    void advanceSeconds(float seconds);
    void touchDown(engine::Vec2 design);
    void touchUp(engine::Vec2 design);
    void touchMove(engine::Vec2 design);
    void tap(engine::Vec2 design);
    void tapNode(const engine::Node* node);

    Status* status() const;
    // The first child of the running scene with this type name (e.g. "RekenTafelLayer").
    engine::Node* layer(const char* typeName) const;
    // Sets the start level and runs the play scene until its first exercise is shown.
    void startLevel(int level);
    // Waits until the running scene is no longer a transition (at most a few seconds).
    void settle();

    // Log lines captured since the last SetUp or clearLog().
    const std::vector<std::string>& logLines() const { return lines; }
    bool logged(const std::string& text) const;
    int countLogged(const std::string& text) const;
    void clearLog() { lines.clear(); }

    std::string dataDir;
    // What the game asked of its services, over every launch of the test.
    std::shared_ptr<RecordingGameServices::Calls> gameServiceCalls =
        std::make_shared<RecordingGameServices::Calls>();
    // The assets the next launch uses (the real ones unless a test points elsewhere).
    std::string assetsRoot = REKEN_ASSETS_DIR;
    // Handed to the next launch: a practice round from these answers, a history backend.
    std::optional<std::vector<PracticeAnswer>> practiceFrom;
    std::unique_ptr<PracticeHistoryBackend> history;
    std::string settingsFile() const { return dataDir + "/settings.txt"; }
    // The settings file as key -> value (empty when missing).
    std::vector<std::pair<std::string, int>> settingsOnDisk() const;
    int settingOnDisk(const std::string& key) const;

private:
    engine::Vec2 toFrame(engine::Vec2 design) const;

    std::vector<std::string> lines;
    RekenApp* app = nullptr;
};
