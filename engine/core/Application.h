#pragma once

#include <string>

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The game's application object. Constructing one makes it the current application; the host
// calls its hooks.
class Application {
public:
    Application();
    virtual ~Application();

    static Application* current();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // What the host needs, in order: the context attributes, then the launch.
    bool launch();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    // The device's language code as the host gives it ("nl", "es-ES", ...).
    std::string getCurrentLanguageCode() const;
};

} // namespace engine
