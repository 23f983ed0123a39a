#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "headless/HeadlessOptions.h"
#include "host/DataFolder.h"
#include "host/FamilyPlay.h"
#include "host/LogOutput.h"
#include "host/ScriptHost.h"

class SqliteHistory;

// The real game on a fixed 1/60 s frame clock, with no window and no sound device.
class HeadlessHost : public ScriptHost {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;
    // The exit status of a run whose progress could not be kept.
    static constexpr int EXIT_NOT_SAVED = 3;

    explicit HeadlessHost(HeadlessOptions options);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Opens the log and the data folder, finds the child's folder and starts the game; false
    // with a message, and the exit status the run should end with.
    bool start(std::string& error);
    int startFailureStatus() const { return failureStatus; }
    void advanceFrames(int frames) override;
    // Touches at design coordinates (origin bottom left), sent as frame pixels like a window.
    void touchDown(engine::Vec2 design) override;
    void touchMove(engine::Vec2 design) override;
    void touchUp(engine::Vec2 design) override;
    void keyDown(const std::string& name) override;
    void keyUp(const std::string& name) override;
    void wheel(float notches) override;
    void enterBackground() override;
    void enterForeground() override;
    bool writeDump(const std::string& path, std::string& error) const override;
    // Saves the progress as closing the app would, and frees the game.
    void shutdown();
    // Whether every save of the run reached the disk.
    bool progressKept() const;
    // The game time its frames have made so far.
    double getGameSeconds() const { return framesAdvanced * FRAME_SECONDS; }

    const HeadlessOptions& getOptions() const { return options; }
    // The playing child's folder: the data folder itself while it has one child; empty while
    // the picker asks who is playing.
    const std::string& getDataDir() const { return childDir; }
    // The data folder of all the children.
    const std::string& getFamilyDir() const { return dataDir; }

private:
    engine::Vec2 designToFrame(engine::Vec2 design) const;
    bool openDataDir(std::string& error);
    bool startTurn(const FamilyPlay::Turn& turn, std::string& error);
    engine::Size frameSize() const;
    // The change of child the picker or the sign-in button asked for, between frames.
    void changeChildIfAsked();

    HeadlessOptions options;
    LogOutput logOutput{"headless"};
    DataFolder dataFolder;
    std::string dataDir;
    std::string childDir;
    std::string assetsRoot;
    std::unique_ptr<FamilyPlay> family;
    FamilyPlay::Turn firstTurn;
    bool madeDataDir = false;
    int failureStatus = 1;
    bool started = false;
    // The history whose check waits for the first frame; owned by the game.
    SqliteHistory* historyToCheck = nullptr;
    long framesAdvanced = 0;
    bool closed = false;
    const std::chrono::steady_clock::time_point createdAt = std::chrono::steady_clock::now();
};
