#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/AtlasPacker.h"
#include "engine/render/DrawList.h"

namespace engine {

class Texture;

// Draws a draw list with OpenGL ES 2 level GL into whatever framebuffer is bound. The host makes
// a GL context current before init() and keeps it current while the renderer is used.
//
// The design space is stretched over the whole frame. Quads that lie wholly outside the design
// space or their clip rectangle are dropped. Quads that share GL texture, blend mode and clip
// and follow each other become one draw call.
//
// Textures are uploaded premultiplied, once, the first time a quad shows them. Small ones (no
// side over ATLAS_MAX_SIDE and no more than an eighth of a page) are packed into shared atlas
// pages of ATLAS_PAGE_SIDE square, each image ringed by ATLAS_PADDING pixels that repeat its edge
// so linear filtering never reaches a neighbour; their quads' u/v are moved into the page. Each
// page also holds a small white block, so solid quads join the batch of the page before them.
// The first page's GL texture holds only its lower rows (a power of two from FIRST_PAGE_ROWS) in
// the frame it is opened in, and is replaced by a higher one (the rows so far copied on the GL
// side) when an image lands above them: a first frame need not wait for a whole page's memory.
// It is made whole on a later frame that shows no change (or LATEST_FRAMES_NOT_WHOLE frames on);
// pages opened while another is in use are whole from the start.
// Larger textures, and all textures when GL cannot make a page that big, get a GL texture of
// their own. When the texture cache drops a texture its slot is freed: a later image that fits
// reuses it, and a page that holds no image any more is deleted whole.
//
// Texture::rendererHandle holds the texture's placement number in this renderer (1 and up; 0
// for not uploaded), not a GL name: glTextureOf() gives the GL texture it is drawn from.
// One renderer at a time: the placement numbers live in the textures, which every renderer
// shares.
class GLRenderer {
public:
    static constexpr int ATLAS_PAGE_SIDE = AtlasPacker::PAGE_SIDE;
    static constexpr int ATLAS_MAX_SIDE = AtlasPacker::MAX_SIDE;
    static constexpr int ATLAS_PADDING = AtlasPacker::PADDING;
    // The rows the first page's texture starts with.
    static constexpr int FIRST_PAGE_ROWS = 512;
    // Drawn frames after which a page still not whole is made whole even though the frame changes.
    static constexpr int LATEST_FRAMES_NOT_WHOLE = 30;

    GLRenderer() = default;
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // The host's GL gives every new texture cleared to zero (WebGL's does), so atlas pages are
    // not cleared again. Before init(); default false.
    void setFreshTexturesCleared(bool cleared) { freshTexturesCleared = cleared; }
    // Compiles the shaders and makes the buffers; false with a message when GL refuses.
    bool init(std::string& error);
    // Frees every GL object the renderer made; the context must still be current.
    void shutdown();
    bool isReady() const { return program != 0; }

    // Where the frame's bottom left corner lies in the bound framebuffer, in pixels (GL's origin
    // bottom left); what lies outside the frame is left as it is. Default (0, 0).
    void setFrameOrigin(int x, int y);
    // Clears the frame to black and draws the quads in order.
    void render(const DrawList& list, Size frameSize, Size designSize);
    // Draws the running scene onto the current view's frame (nothing without a view).
    void renderRunningScene();
    // The same, unless the scene would draw exactly what the last frame drawn by this call drew,
    // at the same size and place: then nothing is submitted and it returns false.
    bool renderRunningSceneIfChanged();
    // The next renderRunningSceneIfChanged() draws (the window lost what it showed).
    void forgetLastFrame() { lastFrameKept = false; }
    // Makes the atlas pages whole now rather than on a later frame: for a host with time to spare
    // until its next frame, as just after its first frame was shown.
    void makePagesWhole();

    int getDrawCallCount() const { return drawCalls; }
    // The quads of the last frame that were drawn (the rest lay out of sight).
    int getDrawnQuadCount() const { return drawnQuads; }
    // Atlas pages that hold at least one image now.
    int getAtlasPageCount() const;
    // The GL texture a texture is drawn from (its atlas page or its own), 0 if not uploaded.
    unsigned glTextureOf(const Texture& texture) const;
    // The bound framebuffer's pixels as RGBA rows from the top (GL keeps them bottom first).
    static std::vector<std::uint8_t> readPixels(int width, int height);
    // Frees the GL storage of one texture (the texture cache's removal hook).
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
    // The GL side of an atlas page; the packer decides what goes where.
    struct AtlasPage {
        unsigned texture = 0; // 0: not in use
        int rows = 0;         // the texture's height: the page's rows from the bottom
        int framesNotWhole = 0;
        float whiteU = 0, whiteV = 0;
    };
    // Own: a GL texture of its own; Atlas: a slot in a page; Solid: no pixels, drawn white.
    enum class Storage { Own, Atlas, Solid };
    // Where one texture's texels are: u/v of the texture map to offset + u/v * scale.
    struct Placement {
        const Texture* owner = nullptr; // null: a free entry
        Storage storage = Storage::Own;
        unsigned texture = 0;
        AtlasPacker::Slot slot; // for Atlas
        float uOffset = 0, vOffset = 0, uScale = 1, vScale = 1;
    };

    const Placement* placementFor(const Texture& texture);
    const Placement* upload(const Texture& texture);
    // A slot on a page with a GL texture for an image of this size, or nothing.
    std::optional<AtlasPacker::Slot> placeInAtlas(int width, int height);
    int pageRowsFor(std::size_t page, int usedRows) const;
    bool makePageTexture(std::size_t page, int usedRows);
    bool growPage(std::size_t page, int usedRows);
    void makePageWhole(bool frameUnchanged);
    void setPageRows(std::size_t page, int rows);
    static void placeInPage(Placement& placement, int rows);
    void deletePageTexture(std::size_t page);
    const AtlasPage* pageOfTexture(unsigned texture) const;
    const AtlasPage* firstPageInUse() const;
    std::size_t newPlacement();
    void releasePlacement(std::size_t index);
    Scissor scissorFor(const Rect& clip, float scaleX, float scaleY) const;
    void appendVertices(const DrawQuad& quad, const Placement* placement, const AtlasPage* white);
    void collectBatches(const DrawList& list, Size designSize, float scaleX, float scaleY);
    void drawBatches();
    void applyBatchState(const Batch& batch);
    bool drawsAsLastFrame(const DrawList& list, Size frameSize, Size designSize) const;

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
    int drawnQuads = 0;
    bool atlasEnabled = false;
    bool freshTexturesCleared = false;
    // Page textures start low and grow; false where GL cannot copy from a texture.
    bool pagesGrow = true;
    unsigned copyFramebuffer = 0;
    bool hookedIntoCache = false;
    std::vector<Placement> placements;
    std::vector<std::size_t> freePlacements;
    AtlasPacker packer;
    std::vector<AtlasPage> pages; // by the packer's page numbers
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    DrawList sceneList; // kept between frames so its storage is reused
    int originX = 0, originY = 0;
    // What renderRunningSceneIfChanged() drew last, to tell an unchanged frame.
    DrawList lastFrame;
    Size lastFrameSize, lastDesignSize;
    int lastOriginX = 0, lastOriginY = 0;
    bool lastFrameKept = false;
};

} // namespace engine
