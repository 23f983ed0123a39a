#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/GLRenderer.h"

namespace engine {
class DrawList;
}

// GL with no window and no X server: a GLES 2 context on Mesa's surfaceless EGL platform that
// draws into a framebuffer object, for the headless host's screenshots, tests and benchmarks.
// The running scene is drawn at its view's frame size (the framebuffer follows it), so the
// picture and the touches agree on one size.
// One at a time per process: the renderer's texture handles live in the shared texture cache.
class OffscreenGL {
public:
    OffscreenGL() = default;
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // False with a message naming what is missing when no context can be made.
    bool init(int width, int height, std::string& error);
    // After a failed init: true when it was EGL that could not give a context (no GL here at
    // all), false when GL was there but refused something.
    bool failedForLackOfContext() const { return noContext; }

    // Draws a list into the framebuffer at its current size.
    void render(const engine::DrawList& list, engine::Size designSize);
    // Draws the running scene as every host does, with the framebuffer at the view's frame size.
    void renderRunningScene();
    // Waits until every drawing command has finished (timing).
    void finish();
    // The framebuffer as straight RGBA rows from the top.
    std::vector<std::uint8_t> readPixels();
    // Draws the running scene and returns its pixels (empty without a view).
    std::vector<std::uint8_t> pictureOfRunningScene();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    engine::GLRenderer& getRenderer() { return renderer; }

private:
    bool makeContext(std::string& error);
    bool makeFramebuffer(std::string& error);
    void deleteFramebuffer();
    bool resize(int newWidth, int newHeight);
    void destroy();

    int width = 0;
    int height = 0;
    void* display = nullptr; // EGLDisplay
    void* context = nullptr; // EGLContext
    unsigned framebuffer = 0;
    unsigned colorTexture = 0;
    bool noContext = false;
    engine::GLRenderer renderer;
};
