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
// draws into a framebuffer object of a fixed size, for screenshots, tests and benchmarks.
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

    // Draws into the framebuffer; the running scene's design size comes from its view.
    void render(const engine::DrawList& list, engine::Size designSize);
    void renderRunningScene();
    // Waits until every drawing command has finished (timing).
    void finish();
    // The framebuffer as straight RGBA rows from the top.
    std::vector<std::uint8_t> readPixels();
    // Draws the running scene and writes it as a PNG (written whole, then renamed into place).
    bool screenshot(const std::string& path, std::string& error);

    static bool writePng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba, std::string& error);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    engine::GLRenderer& getRenderer() { return renderer; }

private:
    bool makeContext(std::string& error);
    bool makeFramebuffer(std::string& error);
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
