#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace engine {
class Scene;
} // namespace engine

class Status;

// The one application object: creates the progress store at launch, picks the asset folder
// and the language, and saves the progress when the app goes to the background.
class RekenApp : public engine::Application {
public:
    RekenApp();
    ~RekenApp() override;

    void initGLContextAttrs() override;
    void prepareFirstScreen(engine::Size frameSize) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    virtual Status* getStatus();
    // The one way to the progress store: the running application's, or null before launch or
    // when it could not be made. Every caller checks for null and skips what needs it.
    static Status* currentStatus();
    // "_nl", "_es" or "_en", from the device language, asked afresh on every call.
    const char* getTaalString();
    // The same for a given language code, with no log line.
    static const char* taalStringFor(const std::string& code);
    // The language codes the game speaks; any other code is played in English.
    static const std::vector<std::string>& languages();
    static bool speaks(const std::string& code);
    // "hd" or "sd": the asset folder for a frame.
    static const char* resourceFolderFor(engine::Size frame);

    // The current application as a RekenApp (null before the native entry ran).
    static RekenApp* shared();
    // The screen the next launch begins with instead of the title (a host that asks who is
    // playing first); an empty function brings the title back.
    static void setFirstScreen(std::function<engine::Scene*()> make);

private:
    Status* status = nullptr;
};
