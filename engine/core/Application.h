#pragma once

#include <string>

#include "engine/base/Geometry.h"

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
    // Before the host makes its window or context, with the frame size it asks for: the first
    // screen's images can be decoded meanwhile. Nothing the game shows may start here.
    virtual void prepareFirstScreen(Size /*frameSize*/) {}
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
