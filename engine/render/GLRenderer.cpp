#include "engine/render/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/WorkerPool.h"
#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

namespace engine {

namespace {

// 16-bit indices reach 65536 vertices: four per quad.
constexpr std::size_t MAX_QUADS_PER_BATCH = 16384;

// No #version line: both GLSL ES 1.00 and desktop GLSL 1.10 take these as they stand.
const char* const VERTEX_SHADER = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform vec4 uTransform;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    gl_Position = vec4(aPosition * uTransform.xy + uTransform.zw, 0.0, 1.0);
}
)";

// Textures and vertex colours are both premultiplied, so the product is too.
const char* const FRAGMENT_SHADER = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 vTexCoord;
varying vec4 vColor;
uniform sampler2D uTexture;
void main() {
    gl_FragColor = texture2D(uTexture, vTexCoord) * vColor;
}
)";

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.c_str();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.c_str();
}

GLuint compileShader(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    if (shader == 0) {
        error = "glCreateShader failed (is a GL context current?)";
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile: " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(std::string& error) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, VERTEX_SHADER, error);
    if (vertex == 0) {
        return 0;
    }
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps them alive as long as it needs them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "shader program does not link: " + programLog(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint makeTexture(int width, int height, const std::uint8_t* rgba) {
    GLuint handle = 0;
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    // Linear filtering without mipmaps and clamped edges: what ES 2 allows for any image size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return handle;
}

// The image ringed by `padding` pixels that repeat its edge pixels: in an atlas page, linear
// filtering at the image's border then mixes only the image's own edge, as CLAMP_TO_EDGE does
// for a texture of its own.
std::vector<std::uint8_t> withRepeatedEdges(const std::vector<std::uint8_t>& rgba, int width,
                                            int height, int padding) {
    const int paddedWidth = width + 2 * padding, paddedHeight = height + 2 * padding;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(paddedWidth) *
                                  static_cast<std::size_t>(paddedHeight) * 4);
    std::uint8_t* to = out.data();
    for (int y = 0; y < paddedHeight; ++y) {
        const int fromY = std::clamp(y - padding, 0, height - 1);
        const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(fromY) * width * 4;
        for (int x = 0; x < paddedWidth; ++x, to += 4) {
            const int fromX = std::clamp(x - padding, 0, width - 1);
            std::memcpy(to, row + static_cast<std::size_t>(fromX) * 4, 4);
        }
    }
    return out;
}

// Clears rows [from, to) of the bound texture to transparent, in strips, so that no texel is
// undefined and no page-sized buffer is needed (a browser's heap would have to grow for it).
void clearRows(int width, int from, int to) {
    constexpr int STRIP_ROWS = 64;
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * STRIP_ROWS * 4, 0);
    for (int row = from; row < to; row += STRIP_ROWS) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, std::min(STRIP_ROWS, to - row), GL_RGBA,
                        GL_UNSIGNED_BYTE, clear.data());
    }
}

// A width x rows texture, cleared from row clearFrom up (unless GL gives new textures cleared
// already), left bound; 0 when GL has no room for it.
GLuint makeEmptyPage(int width, int rows, bool freshTexturesCleared, int clearFrom = 0) {
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not this page's.
    }
    GLuint texture = makeTexture(width, rows, nullptr);
    if (!freshTexturesCleared) {
        clearRows(width, clearFrom, rows);
    }
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

// Giving a large buffer back unmaps its memory, which costs the thread doing it about as much as
// the upload's own copy: a worker lets the uploaded pixels go (or this thread, when there is none).
void letGo(std::vector<std::uint8_t>& pixels) {
    constexpr std::size_t LARGE_BUFFER = 256 * 1024;
    if (pixels.size() < LARGE_BUFFER) {
        return;
    }
    auto held = std::make_shared<std::vector<std::uint8_t>>(std::move(pixels));
    WorkerPool::getInstance().submit([held]() mutable { held.reset(); });
}

bool outsideOf(const DrawQuad& quad, const Rect& visible) {
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const Vec2& corner : quad.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return maxX <= visible.getMinX() || minX >= visible.getMaxX() || maxY <= visible.getMinY() ||
           minY >= visible.getMaxY();
}

Rect intersection(const Rect& a, const Rect& b) {
    const float minX = std::max(a.getMinX(), b.getMinX());
    const float minY = std::max(a.getMinY(), b.getMinY());
    const float maxX = std::min(a.getMaxX(), b.getMaxX());
    const float maxY = std::min(a.getMaxY(), b.getMaxY());
    return {minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY)};
}

} // namespace

GLRenderer::~GLRenderer() {
    if (hookedIntoCache) {
        TextureCache::getInstance().setOnRemove({});
    }
}

bool GLRenderer::init(std::string& error) {
    if (isReady()) {
        return true;
    }
    program = linkProgram(error);
    if (program == 0) {
        return false;
    }
    positionLocation = glGetAttribLocation(program, "aPosition");
    texCoordLocation = glGetAttribLocation(program, "aTexCoord");
    colorLocation = glGetAttribLocation(program, "aColor");
    projectionLocation = glGetUniformLocation(program, "uTransform");
    samplerLocation = glGetUniformLocation(program, "uTexture");

    // One index pattern serves every batch: each batch's vertices start at offset zero.
    std::vector<GLushort> indices(MAX_QUADS_PER_BATCH * 6);
    const GLushort twoTriangles[6] = {0, 1, 2, 2, 1, 3};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<GLushort>(i / 6 * 4 + twoTriangles[i % 6]);
    }
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture = makeTexture(1, 1, white);
    GLint largestSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestSide);
    atlasEnabled = largestSide >= ATLAS_PAGE_SIDE;
    if (!atlasEnabled) {
        logWarning(
            "GLRenderer: textures reach only %d pixels, every image gets a texture of its own",
            largestSide);
    }

    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = format("GL error 0x%x while setting up the renderer", status);
        shutdown();
        return false;
    }
    TextureCache::getInstance().setOnRemove([this](Texture* texture) { releaseTexture(texture); });
    hookedIntoCache = true;
    return true;
}

void GLRenderer::shutdown() {
    if (hookedIntoCache) {
        TextureCache::getInstance().setOnRemove({});
        hookedIntoCache = false;
    }
    // Cached textures forget their placements so a later renderer uploads them again.
    TextureCache::getInstance().forEach([this](Texture* texture) {
        const std::size_t handle = texture->rendererHandle;
        if (handle != 0 && handle <= placements.size() && placements[handle - 1].owner == texture) {
            texture->rendererHandle = 0;
        }
    });
    // Releasing every image also deletes every page, the last image of each going.
    for (std::size_t i = 0; i < placements.size(); ++i) {
        if (placements[i].owner != nullptr) {
            releasePlacement(i);
        }
    }
    placements.clear();
    freePlacements.clear();
    packer.clear();
    pages.clear();
    if (copyFramebuffer != 0) {
        glDeleteFramebuffers(1, &copyFramebuffer);
        copyFramebuffer = 0;
    }
    pagesGrow = true;
    if (whiteTexture != 0) {
        glDeleteTextures(1, &whiteTexture);
        whiteTexture = 0;
    }
    if (vertexBuffer != 0) {
        glDeleteBuffers(1, &vertexBuffer);
        vertexBuffer = 0;
    }
    if (indexBuffer != 0) {
        glDeleteBuffers(1, &indexBuffer);
        indexBuffer = 0;
    }
    if (program != 0) {
        glDeleteProgram(program);
        program = 0;
    }
}

void GLRenderer::releaseTexture(Texture* texture) {
    if (texture == nullptr || texture->rendererHandle == 0) {
        return;
    }
    const std::size_t handle = texture->rendererHandle;
    if (handle <= placements.size() && placements[handle - 1].owner == texture) {
        releasePlacement(handle - 1);
    }
    texture->rendererHandle = 0;
}

void GLRenderer::releasePlacement(std::size_t index) {
    Placement& placement = placements[index];
    if (placement.storage == Storage::Own) {
        glDeleteTextures(1, &placement.texture);
    } else if (placement.storage == Storage::Atlas && packer.release(placement.slot)) {
        deletePageTexture(placement.slot.page);
    }
    placement = Placement{};
    freePlacements.push_back(index);
}

std::size_t GLRenderer::newPlacement() {
    if (!freePlacements.empty()) {
        const std::size_t index = freePlacements.back();
        freePlacements.pop_back();
        return index;
    }
    placements.emplace_back();
    return placements.size() - 1;
}

int GLRenderer::getAtlasPageCount() const {
    return packer.getOpenPageCount();
}

unsigned GLRenderer::glTextureOf(const Texture& texture) const {
    const std::size_t handle = texture.rendererHandle;
    if (handle == 0 || handle > placements.size() || placements[handle - 1].owner != &texture) {
        return 0;
    }
    return placements[handle - 1].texture;
}

// The first page (none other in use) holds only the rows in use, rounded up to a power of two,
// until it is made whole on a later frame: the packer fills pages from the bottom, and a first
// frame's few images then wait for a fraction of a whole page's memory. Power-of-two heights keep
// every v coordinate an exact scaling of the whole page's. Other pages are whole from the start.
int GLRenderer::pageRowsFor(std::size_t page, int usedRows) const {
    bool another = false;
    for (std::size_t other = 0; other < pages.size(); ++other) {
        another = another || (other != page && pages[other].texture != 0);
    }
    if (!pagesGrow || another) {
        return ATLAS_PAGE_SIDE;
    }
    int rows = FIRST_PAGE_ROWS;
    while (rows < usedRows && rows < ATLAS_PAGE_SIDE) {
        rows *= 2;
    }
    return rows;
}

// A page that is not whole is made whole on a frame that shows no change, where the time it takes
// shows nowhere, or else LATEST_FRAMES_NOT_WHOLE frames after it opened: no later screen then
// waits for it to grow.
void GLRenderer::makePageWhole(bool frameUnchanged) {
    for (std::size_t page = 0; page < pages.size(); ++page) {
        AtlasPage& atlasPage = pages[page];
        if (atlasPage.texture == 0 || atlasPage.rows >= ATLAS_PAGE_SIDE) {
            continue;
        }
        if (frameUnchanged || ++atlasPage.framesNotWhole > LATEST_FRAMES_NOT_WHOLE) {
            growPage(page, ATLAS_PAGE_SIDE);
        }
        return; // one page a frame
    }
}

void GLRenderer::makePagesWhole() {
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (pages[page].texture != 0 && pages[page].rows < ATLAS_PAGE_SIDE) {
            growPage(page, ATLAS_PAGE_SIDE);
        }
    }
}

bool GLRenderer::makePageTexture(std::size_t page, int usedRows) {
    const int rows = pageRowsFor(page, usedRows);
    const GLuint texture = makeEmptyPage(ATLAS_PAGE_SIDE, rows, freshTexturesCleared);
    if (texture == 0) {
        logWarning(
            "GLRenderer: no room for another %d x %d atlas page, images get textures of their own",
            ATLAS_PAGE_SIDE, rows);
        return false;
    }
    // Solid quads sample the middle of the white block; its outer texels keep the filter from
    // reaching past it.
    const PixelArea white = packer.getWhiteBlock(page);
    const std::vector<std::uint8_t> whitePixels(
        static_cast<std::size_t>(white.width) * static_cast<std::size_t>(white.height) * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, white.x, white.y, white.width, white.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, whitePixels.data());
    if (page >= pages.size()) {
        pages.resize(page + 1);
    }
    pages[page].texture = texture;
    setPageRows(page, rows);
    return true;
}

// The page's white block and images in v for a texture of this many rows.
void GLRenderer::setPageRows(std::size_t page, int rows) {
    AtlasPage& atlasPage = pages[page];
    atlasPage.rows = rows;
    const PixelArea white = packer.getWhiteBlock(page);
    const auto middle = [](int from, int length, int side) {
        return (static_cast<float>(from) + static_cast<float>(length) / 2.0f) /
               static_cast<float>(side);
    };
    atlasPage.whiteU = middle(white.x, white.width, ATLAS_PAGE_SIDE);
    atlasPage.whiteV = middle(white.y, white.height, rows);
    for (Placement& placement : placements) {
        if (placement.owner != nullptr && placement.storage == Storage::Atlas &&
            placement.slot.page == page) {
            placement.texture = atlasPage.texture;
            placeInPage(placement, rows);
        }
    }
}

void GLRenderer::placeInPage(Placement& placement, int rows) {
    const PixelArea inner = placement.slot.image();
    constexpr float SIDE = ATLAS_PAGE_SIDE;
    placement.uOffset = static_cast<float>(inner.x) / SIDE;
    placement.uScale = static_cast<float>(inner.width) / SIDE;
    placement.vOffset = static_cast<float>(inner.y) / static_cast<float>(rows);
    placement.vScale = static_cast<float>(inner.height) / static_cast<float>(rows);
}

// A taller texture for the page, the rows so far copied into it on the GL side. False (and from
// then on every page is made whole) when GL cannot copy from a texture here.
bool GLRenderer::growPage(std::size_t page, int usedRows) {
    if (!pagesGrow) {
        return false; // said once; the image gets a texture of its own
    }
    AtlasPage& atlasPage = pages[page];
    const int oldRows = atlasPage.rows, rows = pageRowsFor(page, usedRows);
    if (copyFramebuffer == 0) {
        glGenFramebuffers(1, &copyFramebuffer);
    }
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlasPage.texture,
                           0);
    GLuint texture = 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        texture = makeEmptyPage(ATLAS_PAGE_SIDE, rows, freshTexturesCleared, oldRows);
    }
    if (texture != 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, ATLAS_PAGE_SIDE, oldRows);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    if (texture == 0 || glGetError() != GL_NO_ERROR) {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
        logWarning("GLRenderer: atlas pages cannot grow here, each is made whole");
        pagesGrow = false;
        return false;
    }
    const GLuint oldTexture = atlasPage.texture;
    glDeleteTextures(1, &atlasPage.texture);
    atlasPage.texture = texture;
    setPageRows(page, rows);
    // Batches of this frame collected before the page grew draw from the new texture too, their
    // v scaled as the page's were (by a power of two: exactly).
    const float scale = static_cast<float>(oldRows) / static_cast<float>(rows);
    for (Batch& batch : batches) {
        if (batch.texture != oldTexture) {
            continue;
        }
        batch.texture = texture;
        const std::size_t end = (batch.firstQuad + batch.quadCount) * 4;
        for (std::size_t vertex = batch.firstQuad * 4; vertex < end; ++vertex) {
            vertices[vertex].v *= scale;
        }
    }
    return true;
}

void GLRenderer::deletePageTexture(std::size_t page) {
    if (page < pages.size()) {
        glDeleteTextures(1, &pages[page].texture);
        pages[page] = AtlasPage{};
    }
}

std::optional<AtlasPacker::Slot> GLRenderer::placeInAtlas(int width, int height) {
    if (!atlasEnabled) {
        return std::nullopt;
    }
    std::optional<AtlasPacker::Slot> slot = packer.place(width, height);
    if (!slot) {
        return std::nullopt;
    }
    const int usedRows = slot->area.y + slot->area.height;
    const bool pageHasTexture = slot->page < pages.size() && pages[slot->page].texture != 0;
    const bool room = pageHasTexture
                          ? usedRows <= pages[slot->page].rows || growPage(slot->page, usedRows)
                          : makePageTexture(slot->page, usedRows);
    if (!room) {
        packer.release(*slot); // closes the page it opened
        return std::nullopt;
    }
    return slot;
}

const GLRenderer::Placement* GLRenderer::upload(const Texture& texture) {
    // The handle and the pixels are the renderer's bookkeeping, not part of what the texture
    // shows. GL holds the pixels after this; a later upload (another renderer) reads the file
    // again.
    Texture& uploaded = const_cast<Texture&>(texture);
    Image image = uploaded.takePixels();
    const std::size_t pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    Placement placement;
    placement.owner = &texture;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4) {
        logWarning("GLRenderer: texture \"%s\" has no pixels, drawn as a solid colour",
                   texture.getName().c_str());
        placement.storage = Storage::Solid;
        placement.texture = whiteTexture;
    } else {
        // Premultiplied texels filter without dark fringes where opaque meets transparent.
        image.premultiplyAlpha();
        const std::vector<std::uint8_t>& texels = image.rgba;
        if (const std::optional<AtlasPacker::Slot> slot = placeInAtlas(image.width, image.height)) {
            const AtlasPage& page = pages[slot->page];
            const PixelArea area = slot->area;
            const std::vector<std::uint8_t> padded =
                withRepeatedEdges(texels, image.width, image.height, ATLAS_PADDING);
            glBindTexture(GL_TEXTURE_2D, page.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, padded.data());
            placement.storage = Storage::Atlas;
            placement.texture = page.texture;
            placement.slot = *slot;
            placeInPage(placement, page.rows);
        } else {
            placement.storage = Storage::Own;
            placement.texture = makeTexture(image.width, image.height, texels.data());
        }
    }
    letGo(image.rgba);
    const std::size_t index = newPlacement();
    placements[index] = placement;
    uploaded.rendererHandle = static_cast<unsigned>(index + 1);
    return &placements[index];
}

const GLRenderer::Placement* GLRenderer::placementFor(const Texture& texture) {
    const std::size_t handle = texture.rendererHandle;
    // A handle another renderer left behind names someone else's placement, or none.
    if (handle != 0 && handle <= placements.size() && placements[handle - 1].owner == &texture) {
        return &placements[handle - 1];
    }
    return upload(texture);
}

const GLRenderer::AtlasPage* GLRenderer::pageOfTexture(unsigned texture) const {
    for (const AtlasPage& page : pages) {
        if (page.texture != 0 && page.texture == texture) {
            return &page;
        }
    }
    return nullptr;
}

const GLRenderer::AtlasPage* GLRenderer::firstPageInUse() const {
    for (const AtlasPage& page : pages) {
        if (page.texture != 0) {
            return &page;
        }
    }
    return nullptr;
}

GLRenderer::Scissor GLRenderer::scissorFor(const Rect& clip, float scaleX, float scaleY) const {
    const auto toPixel = [](float value) { return static_cast<int>(std::lround(value)); };
    const int left = toPixel(clip.getMinX() * scaleX);
    const int bottom = toPixel(clip.getMinY() * scaleY);
    const int right = toPixel(clip.getMaxX() * scaleX);
    const int top = toPixel(clip.getMaxY() * scaleY);
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

void GLRenderer::appendVertices(const DrawQuad& quad, const Placement* placement,
                                const AtlasPage* white) {
    const Color4B c = quad.color;
    const std::uint8_t r = Image::premultiply(c.r, c.a), g = Image::premultiply(c.g, c.a),
                       b = Image::premultiply(c.b, c.a);
    float u0 = quad.u0, u1 = quad.u1, v0 = quad.v0, v1 = quad.v1;
    if (placement != nullptr) {
        u0 = placement->uOffset + u0 * placement->uScale;
        u1 = placement->uOffset + u1 * placement->uScale;
        v0 = placement->vOffset + v0 * placement->vScale;
        v1 = placement->vOffset + v1 * placement->vScale;
    } else if (white != nullptr) {
        u0 = u1 = white->whiteU;
        v0 = v1 = white->whiteV;
    }
    // Corners: bottom left, bottom right, top left, top right; v = 0 is the image's top row,
    // which is also the first row uploaded.
    const float u[4] = {u0, u1, u0, u1};
    const float v[4] = {v1, v1, v0, v0};
    for (int corner = 0; corner < 4; ++corner) {
        vertices.push_back(
            {quad.corners[corner].x, quad.corners[corner].y, u[corner], v[corner], r, g, b, c.a});
    }
}

void GLRenderer::collectBatches(const DrawList& list, Size designSize, float scaleX, float scaleY) {
    vertices.clear();
    batches.clear();
    const Rect designSpace{0, 0, designSize.width, designSize.height};
    for (const DrawQuad& quad : list.quads()) {
        Batch key;
        key.clipped = quad.clipped;
        Rect visible = designSpace;
        if (quad.clipped) {
            key.scissor = scissorFor(quad.clip, scaleX, scaleY);
            if (key.scissor.width == 0 || key.scissor.height == 0) {
                continue; // clipped away entirely
            }
            visible = intersection(designSpace, quad.clip);
        }
        // Out of sight: no upload, no vertices, and no batch broken for it.
        if (outsideOf(quad, visible)) {
            continue;
        }
        Batch* last = batches.empty() ? nullptr : &batches.back();
        const Placement* placement = nullptr;
        const AtlasPage* white = nullptr;
        if (quad.texture != nullptr) {
            placement = placementFor(*quad.texture);
            key.texture = placement->texture;
        } else {
            // A solid quad takes the white block of the page drawn just before it, if any.
            white = last != nullptr ? pageOfTexture(last->texture) : nullptr;
            white = white != nullptr ? white : firstPageInUse();
            key.texture = white != nullptr ? white->texture : whiteTexture;
        }
        key.blend = quad.blend;
        const bool joins = last != nullptr && last->texture == key.texture &&
                           last->blend == key.blend && last->clipped == key.clipped &&
                           (!key.clipped || last->scissor == key.scissor) &&
                           last->quadCount < MAX_QUADS_PER_BATCH;
        if (joins) {
            ++last->quadCount;
        } else {
            key.firstQuad = vertices.size() / 4;
            key.quadCount = 1;
            batches.push_back(key);
        }
        appendVertices(quad, placement, white);
    }
    drawnQuads = static_cast<int>(vertices.size() / 4);
}

void GLRenderer::applyBatchState(const Batch& batch) {
    glBindTexture(GL_TEXTURE_2D, batch.texture);
    if (batch.blend == BlendMode::Additive) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (batch.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(originX + batch.scissor.x, originY + batch.scissor.y, batch.scissor.width,
                  batch.scissor.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void GLRenderer::drawBatches() {
    if (batches.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));
    glEnableVertexAttribArray(static_cast<GLuint>(texCoordLocation));
    glEnableVertexAttribArray(static_cast<GLuint>(colorLocation));
    for (const Batch& batch : batches) {
        applyBatchState(batch);
        const std::size_t base = batch.firstQuad * 4 * sizeof(Vertex);
        const auto at = [base](std::size_t offset) {
            return reinterpret_cast<const void*>(base + offset);
        };
        glVertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE,
                              sizeof(Vertex), at(offsetof(Vertex, x)));
        glVertexAttribPointer(static_cast<GLuint>(texCoordLocation), 2, GL_FLOAT, GL_FALSE,
                              sizeof(Vertex), at(offsetof(Vertex, u)));
        glVertexAttribPointer(static_cast<GLuint>(colorLocation), 4, GL_UNSIGNED_BYTE, GL_TRUE,
                              sizeof(Vertex), at(offsetof(Vertex, r)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_SHORT,
                       nullptr);
        ++drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
}

void GLRenderer::setFrameOrigin(int x, int y) {
    originX = x;
    originY = y;
}

void GLRenderer::render(const DrawList& list, Size frameSize, Size designSize) {
    drawCalls = 0;
    drawnQuads = 0;
    if (!isReady()) {
        return;
    }
    makePageWhole(false);
    const auto frameWidth = static_cast<GLsizei>(std::lround(frameSize.width));
    const auto frameHeight = static_cast<GLsizei>(std::lround(frameSize.height));
    // The clear stays inside the frame: the host may have drawn around it.
    glViewport(originX, originY, frameWidth, frameHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(originX, originY, frameWidth, frameHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (!(designSize.width > 0) || !(designSize.height > 0)) {
        return;
    }
    glUseProgram(program);
    // Stretch to fill: each axis maps the design size onto the whole frame on its own.
    glUniform4f(projectionLocation, 2.0f / designSize.width, 2.0f / designSize.height, -1.0f,
                -1.0f);
    glUniform1i(samplerLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    collectBatches(list, designSize, frameSize.width / designSize.width,
                   frameSize.height / designSize.height);
    drawBatches();
}

void GLRenderer::renderRunningScene() {
    const SceneManager& manager = SceneManager::getInstance();
    const View* view = manager.getView();
    if (view == nullptr) {
        drawCalls = 0;
        drawnQuads = 0;
        return;
    }
    sceneList.clear();
    manager.buildDrawList(sceneList);
    render(sceneList, view->getFrameSize(), view->getDesignResolutionSize());
}

bool GLRenderer::renderRunningSceneIfChanged() {
    const SceneManager& manager = SceneManager::getInstance();
    const View* view = manager.getView();
    if (view == nullptr) {
        return false;
    }
    sceneList.clear();
    manager.buildDrawList(sceneList);
    const Size frameSize = view->getFrameSize(), designSize = view->getDesignResolutionSize();
    if (drawsAsLastFrame(sceneList, frameSize, designSize)) {
        makePageWhole(true);
        return false;
    }
    render(sceneList, frameSize, designSize);
    std::swap(sceneList, lastFrame);
    lastFrameSize = frameSize;
    lastDesignSize = designSize;
    lastOriginX = originX;
    lastOriginY = originY;
    lastFrameKept = true;
    return true;
}

bool GLRenderer::drawsAsLastFrame(const DrawList& list, Size frameSize, Size designSize) const {
    if (!lastFrameKept || frameSize != lastFrameSize || designSize != lastDesignSize ||
        originX != lastOriginX || originY != lastOriginY || list.quads() != lastFrame.quads()) {
        return false;
    }
    // The same address may by now hold another texture: only textures this renderer still has
    // placed are the ones it drew (a texture freed since has lost its placement).
    for (const DrawQuad& quad : list.quads()) {
        if (quad.texture == nullptr) {
            continue;
        }
        const std::size_t handle = quad.texture->rendererHandle;
        if (handle == 0 || handle > placements.size() ||
            placements[handle - 1].owner != quad.texture) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> GLRenderer::readPixels(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int row = 0; row < height; ++row) {
        std::memcpy(topDown.data() + static_cast<std::size_t>(row) * rowBytes,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes,
                    rowBytes);
    }
    return topDown;
}

} // namespace engine
