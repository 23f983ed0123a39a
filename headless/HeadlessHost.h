#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "headless/HeadlessOptions.h"
#include "headless/ScriptHost.h"

// The real game on a fixed 1/60 s frame clock, with no window and no sound device.
class HeadlessHost : public ScriptHost {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    explicit HeadlessHost(HeadlessOptions options);
    ~HeadlessHost() override;

    // Sets up the engine's services and launches the game through the native entry.
    bool start(std::string& error);
    void advanceFrames(int frames) override;
    // Touches at design coordinates (origin bottom left), sent as frame pixels like a window.
    void touchDown(engine::Vec2 design) override;
    void touchMove(engine::Vec2 design) override;
    void touchUp(engine::Vec2 design) override;
    void enterBackground() override;
    void enterForeground() override;
    bool writeDump(const std::string& path, std::string& error) const override;
    // Saves the progress as closing the app would.
    void shutdown();

    const HeadlessOptions& getOptions() const { return options; }
    const std::string& getDataDir() const { return dataDir; }

private:
    engine::Vec2 designToFrame(engine::Vec2 design) const;
    bool findAssets(std::string& error);
    void openLog();

    HeadlessOptions options;
    std::string dataDir;
    bool madeDataDir = false;
    std::FILE* logOutput = nullptr;
    bool started = false;
    bool closed = false;
};
