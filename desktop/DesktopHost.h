#pragma once

#include <SDL.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "desktop/DesktopOptions.h"
#include "desktop/WindowCoordinates.h"
#include "desktop/WindowState.h"
#include "engine/base/Geometry.h"
#include "engine/core/Application.h"
#include "engine/render/GLRenderer.h"
#include "host/DataFolder.h"
#include "host/FamilyPlay.h"
#include "host/GameStartup.h"
#include "host/LogOutput.h"
#include "host/ScriptHost.h"

class SqliteHistory;

// The game in a window: SDL2 for the window, GL context, mouse and touch screen, SDL2_mixer for
// sound. Every frame ticks the engine by a fixed 1/60 s and draws the running scene.
class DesktopHost : public ScriptHost {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    explicit DesktopHost(DesktopOptions options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Finds the assets and the data folder, opens the window and its GL context and starts the
    // game through the shared start-up. False with a message for the player, and the exit
    // status the run should end with.
    bool start(std::string& error);
    int startFailureStatus() const { return failureStatus; }
    // Plays until the window is closed.
    void run();
    // Saves the progress as going to the background does (once, on the way out).
    void shutdown();

    // Script commands, at design coordinates (origin bottom left); frames are shown as they pass.
    void advanceFrames(int frames) override;
    void touchDown(engine::Vec2 design) override;
    void touchMove(engine::Vec2 design) override;
    void touchUp(engine::Vec2 design) override;
    void keyDown(const std::string& name) override;
    void keyUp(const std::string& name) override;
    void wheel(float notches) override;
    void enterBackground() override;
    void enterForeground() override;
    bool writeDump(const std::string& path, std::string& error) const override;
    // Draws the running scene and writes the window's pixels as a PNG.
    bool screenshot(const std::string& path, std::string& error);

    bool isQuitRequested() const { return quitRequested; }
    // The game could not be started again for the child chosen; the run ended.
    bool didStartAgainFail() const { return startAgainFailed; }
    // Frames drawn and swapped; a frame equal to the one on the screen is not.
    long getFramesShown() const { return framesShown; }
    // Shows the message box about a failed save, if there was one and it was not shown yet.
    void noticeFailedSave();
    // The playing child's folder: the data folder itself while it has one child.
    const std::string& getDataDir() const { return childDir; }

private:
    bool prepareDataDir(std::string& error);
    bool startVideo(std::string& error);
    std::string chooseLanguage() const;
    bool openWindow(const engine::GLContextAttrs& attrs, engine::Size& frame, std::string& error);
    bool makeContext();
    void frame();
    // The window's drawable outside the game's frame, in the sea's colour.
    void drawBands();
    // The frame's place in the drawable, for the renderer; after a size change.
    void placeFrame();
    static engine::Size gameShape();
    void waitForNextFrame();
    void pumpEvents(bool acceptInput);
    void handleEvent(const SDL_Event& event, bool acceptInput);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleInput(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void addTurnBackends(const FamilyPlay::Turn& turn, StartupConfig& config);
    // The change of child the picker or the sign-in button asked for, between frames.
    void changeChildIfAsked();
    const std::string& windowStateFolder() const;
    static void largestDisplay(int& width, int& height);
    void restoreWindowState();
    void rememberWindowState();
    void setWindowIcon();
    void toggleFullScreen();
    bool isFullScreen() const;
    void followWindowSize(int windowWidth, int windowHeight);
    void cancelTouches();
    void noteFirstFrame();
    engine::Vec2 designToFrame(engine::Vec2 design) const;
    int touchIdFor(SDL_FingerID finger);

    DesktopOptions options;
    LogOutput logOutput{"rekeneiland"};
    DataFolder dataFolder;
    WindowCoordinates coordinates;
    std::string dataDir;
    std::string childDir;
    std::unique_ptr<FamilyPlay> family;
    FamilyPlay::Turn firstTurn;
    int failureStatus = 1;
    bool startAgainFailed = false;
    std::string assetsRoot;
    // The size the window has when not full screen, and whether it is full screen.
    WindowState windowState;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    engine::GLRenderer renderer;
    bool videoStarted = false;
    bool launched = false;
    bool closed = false;
    bool quitRequested = false;
    bool minimised = false;
    bool inBackground = false;
    Uint64 nextFrameAt = 0;
    // For the start-up line: when start began, when the window could draw, the first frame.
    std::chrono::steady_clock::time_point startedAt, windowReadyAt;
    bool firstFrameShown = false;
    // The history whose check waits for the first frame; owned by the game.
    SqliteHistory* historyToCheck = nullptr;
    bool saveFailureShown = false;
    long framesShown = 0;
    long framesTicked = 0;
    bool mouseDown = false;
    engine::Vec2 lastMousePixel;
    std::map<SDL_FingerID, int> fingers;
    std::map<int, engine::Vec2> fingerPixels;
    int nextFingerId = 1;
};
