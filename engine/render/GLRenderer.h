#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/DrawList.h"

namespace engine {

class Texture;

// Draws a draw list with OpenGL ES 2 level GL into whatever framebuffer is bound. The host makes
// a GL context current before init() and keeps it current while the renderer is used.
//
// The design space is stretched over the whole frame. Quads that share texture, blend mode and
// clip and follow each other become one draw call. Textures are uploaded premultiplied, once,
// the first time a quad shows them; their handles are freed when the texture cache drops them.
// One renderer at a time: the handles live in the textures, which every renderer shares.
class GLRenderer {
public:
    GLRenderer() = default;
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false with a message when GL refuses.
    bool init(std::string& error);
    // Frees every GL object the renderer made; the context must still be current.
    void shutdown();
    bool isReady() const { return program != 0; }

    // Clears the frame to black and draws the quads in order.
    void render(const DrawList& list, Size frameSize, Size designSize);
    // Draws the running scene onto the current view's frame (nothing without a view).
    void renderRunningScene();

    int getDrawCallCount() const { return drawCalls; }
    // The bound framebuffer's pixels as RGBA rows from the top (GL keeps them bottom first).
    static std::vector<std::uint8_t> readPixels(int width, int height);
    // Frees the GL texture of one texture (the texture cache's removal hook).
    void releaseTexture(Texture* texture);

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Scissor {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Scissor&) const = default;
    };
    struct Batch {
        unsigned texture = 0;
        BlendMode blend = BlendMode::Normal;
        bool clipped = false;
        Scissor scissor;
        std::size_t firstQuad = 0;
        std::size_t quadCount = 0;
    };

    unsigned textureFor(const DrawQuad& quad);
    unsigned upload(const Texture& texture);
    Scissor scissorFor(const Rect& clip, float scaleX, float scaleY) const;
    void appendVertices(const DrawQuad& quad);
    void collectBatches(const DrawList& list, float scaleX, float scaleY);
    void drawBatches();
    void applyBatchState(const Batch& batch);

    unsigned program = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned whiteTexture = 0;
    int positionLocation = -1;
    int texCoordLocation = -1;
    int colorLocation = -1;
    int projectionLocation = -1;
    int samplerLocation = -1;
    int drawCalls = 0;
    bool hookedIntoCache = false;
    std::vector<unsigned> uploaded;
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    DrawList sceneList; // kept between frames so its storage is reused
};

} // namespace engine
