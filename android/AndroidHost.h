#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/Geometry.h"
#include "engine/render/GLRenderer.h"
#include "host/DataFolder.h"

// What the activity hands over when its GL surface first exists.
struct AndroidSetup {
    std::string assetsFolder; // holding hd/ and sd/
    std::string dataFolder;   // the app's own files folder: the progress file lives here
    std::string languageCode; // the device's, "nl", "es-ES", ...
};

// The game behind an activity with a GL surface view. The activity's GL thread calls it: the
// surface comes (with its size in pixels), changes and draws; touches, pause, resume and the
// back key arrive on that thread too (the activity queues them there). Calls from any other
// thread are refused with an error line, since the game is not shared between threads.
class AndroidHost {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    AndroidHost() = default;
    AndroidHost(const AndroidHost&) = delete;
    AndroidHost& operator=(const AndroidHost&) = delete;

    // The first call starts the game; a later one comes with a new GL context (the old one is
    // gone with everything in it) and only sets drawing up again. False with one line.
    bool surfaceCreated(engine::Size frame, const AndroidSetup& setup, std::string& error);
    void surfaceChanged(engine::Size frame);
    // One frame: the game moves on by 1/60 s, then the running scene is drawn.
    void drawFrame();

    // Pointer ids as the activity numbers them, pixels from the top left of the surface.
    void touchDown(int id, engine::Vec2 pixel);
    void touchMove(int id, engine::Vec2 pixel);
    void touchUp(int id, engine::Vec2 pixel);
    void touchCancel(int id, engine::Vec2 pixel);

    // The activity leaves the screen (the progress is saved) and comes back.
    void pause();
    void resume();
    // The game has no use for the back key: fingers still down are let go, and false tells the
    // activity to do what back does there.
    bool backPressed();

    bool isStarted() const { return started; }

private:
    bool onGameThread(const char* call) const;
    bool startGame(engine::Size frame, const AndroidSetup& setup, std::string& error);
    bool startDrawing(std::string& error);
    void cancelTouches();

    bool started = false;
    std::atomic<std::thread::id> gameThread{};
    std::unique_ptr<DataFolder> dataFolder;
    // Made anew with each GL context; the old one goes without a GL call (its names died with
    // its context).
    std::unique_ptr<engine::GLRenderer> renderer;
    std::map<int, engine::Vec2> touches; // down and not yet up, by pointer id
};
