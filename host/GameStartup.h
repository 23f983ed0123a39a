#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Application.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SettingsStore.h"
#include "game/GameServices.h"
#include "game/PracticeAnswer.h"
#include "game/PracticeHistoryBackend.h"

namespace engine {
class Scene;
} // namespace engine

// What a host hands the start-up: where the assets are, its backends, the device's language and
// frame, and how it makes its window or GL context.
struct StartupConfig {
    std::string assetsRoot;                            // the folder holding hd/ and sd/
    std::unique_ptr<engine::SettingsBackend> settings; // null: values stay in memory
    std::unique_ptr<engine::AudioBackend> audio;       // null: the recording default
    std::unique_ptr<PracticeHistoryBackend> history;   // null: answers are not kept
    std::unique_ptr<GameServices> gameServices;        // null: the silent default
    // Set: the game starts with a practice round chosen from these answers (oldest first).
    std::optional<std::vector<PracticeAnswer>> practiceFrom;
    std::string languageCode = "en";
    // The screen the game begins with instead of the title (who is playing?); empty: the title.
    std::function<engine::Scene*()> firstScreen;
    engine::Size frameSize{640, 960};
    // Called once, after the game said which context it wants and before it launches. May
    // change frameSize (a window's drawable can differ from what was asked). False with a message
    // stops the start.
    std::function<bool(const engine::GLContextAttrs& attrs, engine::Size& frameSize,
                       std::string& error)>
        makeContext;
};

// The one way the game is started, on every host: register the backends, create the view, call
// the native entry unless it already ran (on Android the library's load did that), ask for the
// context attributes once, let the game start decoding its first screen's images, let the host
// make its context meanwhile, launch.
class GameStartup {
public:
    // The launched application, or null with a message. An application launched by an earlier
    // start is freed first; one that has not launched yet is the one launched.
    static engine::Application* start(StartupConfig config, std::string& error);
    // Starts decoding the first screen's images ahead of a host's slower set-up (its data folder,
    // the child's stores): start() finds them under way.
    static void prepareFirstScreen(const std::string& assetsRoot, const std::string& languageCode,
                                   engine::Size frameSize);
    // The app leaves the screen (sound pauses, the game saves) and comes back; every host's
    // lifecycle goes here.
    static void enterBackground();
    static void enterForeground();
    // Frees what the game made (scenes, actions, touches, the application, the settings in
    // memory) without saving; a host saves first by sending the app to the background.
    static void tearDown();
};
