#include "engine/render/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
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

std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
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
    // Cached textures forget their handles so a later renderer uploads them again.
    TextureCache::getInstance().forEach([this](Texture* texture) {
        if (std::find(uploaded.begin(), uploaded.end(), texture->rendererHandle) !=
            uploaded.end()) {
            texture->rendererHandle = 0;
        }
    });
    if (!uploaded.empty()) {
        glDeleteTextures(static_cast<GLsizei>(uploaded.size()), uploaded.data());
        uploaded.clear();
    }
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
    auto found = std::find(uploaded.begin(), uploaded.end(), texture->rendererHandle);
    if (found != uploaded.end()) {
        glDeleteTextures(1, &texture->rendererHandle);
        uploaded.erase(found);
    }
    texture->rendererHandle = 0;
}

unsigned GLRenderer::upload(const Texture& texture) {
    const Image& image = texture.getImage();
    const std::size_t pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4) {
        log("GLRenderer: texture \"%s\" has no pixels, drawn as a solid colour",
            texture.getName().c_str());
        return whiteTexture;
    }
    // Premultiplied texels filter without dark fringes where opaque meets transparent.
    std::vector<std::uint8_t> premultiplied(image.rgba.size());
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t alpha = image.rgba[i + 3];
        premultiplied[i] = premultiply(image.rgba[i], alpha);
        premultiplied[i + 1] = premultiply(image.rgba[i + 1], alpha);
        premultiplied[i + 2] = premultiply(image.rgba[i + 2], alpha);
        premultiplied[i + 3] = alpha;
    }
    const GLuint handle = makeTexture(image.width, image.height, premultiplied.data());
    uploaded.push_back(handle);
    return handle;
}

unsigned GLRenderer::textureFor(const DrawQuad& quad) {
    if (quad.texture == nullptr) {
        return whiteTexture;
    }
    if (quad.texture->rendererHandle == 0) {
        // The handle is the renderer's bookkeeping, not part of what the texture shows.
        const_cast<Texture*>(quad.texture)->rendererHandle = upload(*quad.texture);
    }
    return quad.texture->rendererHandle;
}

GLRenderer::Scissor GLRenderer::scissorFor(const Rect& clip, float scaleX, float scaleY) const {
    const auto toPixel = [](float value) { return static_cast<int>(std::lround(value)); };
    const int left = toPixel(clip.getMinX() * scaleX);
    const int bottom = toPixel(clip.getMinY() * scaleY);
    const int right = toPixel(clip.getMaxX() * scaleX);
    const int top = toPixel(clip.getMaxY() * scaleY);
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

void GLRenderer::appendVertices(const DrawQuad& quad) {
    const Color4B c = quad.color;
    const std::uint8_t r = premultiply(c.r, c.a), g = premultiply(c.g, c.a),
                       b = premultiply(c.b, c.a);
    // Corners: bottom left, bottom right, top left, top right; v = 0 is the image's top row,
    // which is also the first row uploaded.
    const float u[4] = {quad.u0, quad.u1, quad.u0, quad.u1};
    const float v[4] = {quad.v1, quad.v1, quad.v0, quad.v0};
    for (int corner = 0; corner < 4; ++corner) {
        vertices.push_back(
            {quad.corners[corner].x, quad.corners[corner].y, u[corner], v[corner], r, g, b, c.a});
    }
}

void GLRenderer::collectBatches(const DrawList& list, float scaleX, float scaleY) {
    vertices.clear();
    batches.clear();
    for (const DrawQuad& quad : list.quads()) {
        Batch key;
        key.clipped = quad.clipped;
        if (quad.clipped) {
            key.scissor = scissorFor(quad.clip, scaleX, scaleY);
            if (key.scissor.width == 0 || key.scissor.height == 0) {
                continue; // clipped away entirely
            }
        }
        key.texture = textureFor(quad);
        key.blend = quad.blend;
        Batch* last = batches.empty() ? nullptr : &batches.back();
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
        appendVertices(quad);
    }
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
        glScissor(batch.scissor.x, batch.scissor.y, batch.scissor.width, batch.scissor.height);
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

void GLRenderer::render(const DrawList& list, Size frameSize, Size designSize) {
    drawCalls = 0;
    if (!isReady()) {
        return;
    }
    const auto frameWidth = static_cast<GLsizei>(std::lround(frameSize.width));
    const auto frameHeight = static_cast<GLsizei>(std::lround(frameSize.height));
    glViewport(0, 0, frameWidth, frameHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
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
    collectBatches(list, frameSize.width / designSize.width, frameSize.height / designSize.height);
    drawBatches();
}

void GLRenderer::renderRunningScene() {
    const SceneManager& manager = SceneManager::getInstance();
    const View* view = manager.getView();
    if (view == nullptr) {
        drawCalls = 0;
        return;
    }
    sceneList.clear();
    manager.buildDrawList(sceneList);
    render(sceneList, view->getFrameSize(), view->getDesignResolutionSize());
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
