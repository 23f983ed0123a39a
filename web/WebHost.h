#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/Application.h"
#include "engine/render/GLRenderer.h"
#include "host/FamilyPlay.h"

// The game in a browser page: a WebGL canvas as large as the page allows, pointer input, Web
// Audio, settings in IndexedDB and local storage, and a frame loop on the page's animation frames
// that ticks the engine by a fixed 1/60 s.
class WebHost {
public:
    static constexpr double TICK_MS = 1000.0 / 60.0;
    // A lagging tab catches up at most this many ticks in one frame; the rest of the time is let
    // go.
    static constexpr int MAX_TICKS_PER_FRAME = 4;
    static constexpr const char* CANVAS = "#canvas";
    static constexpr const char* SETTINGS_PREFIX = "rekeneiland.";
    static constexpr const char* ASSETS_ROOT = "/assets";

    static WebHost& getInstance();

    // Sets up the services, the GL context and the game, then starts the frame loop. False (with
    // a message for the page) when the browser has no WebGL.
    bool start(std::string& error);

    // One animation frame: follow the canvas size, tick, draw.
    void frame();

    // Pointer phases with the numbers the page sends (web/library_reken.js).
    enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };
    void pointer(PointerPhase phase, int id, engine::Vec2 framePixel);
    // Key phases with the numbers the page sends; names as SDL gives them.
    enum class KeyPhase { Down = 0, Repeat = 1, Up = 2, LetGo = 3 };
    void key(KeyPhase phase, const std::string& name);
    // The wheel in the engine's notches (ScrollEvent).
    void wheel(float notches);
    void setHidden(bool hidden);

    // For tests that compare pictures: while held, time stands still but for the ticks asked for
    // with step(), which the next animation frame runs and draws.
    void setHeld(bool on);
    void step(int ticks);

    // The work done inside the frame callbacks since the last reset.
    std::string frameStatsJson() const;
    void resetFrameStats();

    // How many ticks a frame that came `elapsedMs` after the previous one runs; `carryMs` holds
    // the time not yet ticked between frames. Frames within a millisecond of one tick count as
    // exactly one, so a 60 Hz display ticks once every frame despite jitter.
    static int ticksForElapsed(double elapsedMs, double& carryMs);

private:
    WebHost() = default;

    bool createContext(const engine::GLContextAttrs& wanted, std::string& error);
    engine::Size canvasPixelSize() const;
    void followCanvasSize();
    void useFrameSize(engine::Size wanted);
    void render();
    // A start of the game for a turn: the picker, or a child with its own storage.
    bool startTurn(const FamilyPlay::Turn& turn, bool first, std::string& error);
    // The change of child the picker or the sign-in button asked for, between frames.
    void changeChildIfAsked();

    engine::GLRenderer renderer;
    std::unique_ptr<FamilyPlay> family;
    bool practiceStarted = false;
    engine::Size frameSize{0, 0};
    double lastFrameMs = -1;
    double carryMs = 0;
    bool hidden = false;
    bool firstFrameShown = false;
    bool pagesMadeWhole = false;
    bool resized = false;
    bool held = false;
    int stepsAsked = 0;

    std::uint64_t statFrames = 0;
    std::uint64_t statTicks = 0;
    double statTotalMs = 0;
    double statMaxMs = 0;
};
