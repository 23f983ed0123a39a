/*
 * Makes an OpenGL ES 2 context that needs no surface and draws into a framebuffer backed by a
 * texture, whose pixels can be read back. init() builds the context, then the framebuffer, then
 * the renderer, and on a failure destroy() takes down what was reached. A non-null context is the
 * sign that GL can be used: drawing, finishing and reading do nothing without it. GL calls act on
 * the context current on the calling thread, so they belong on the thread that ran init().
 */
#include "offscreen/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/render/DrawList.h"

namespace {

// The largest width or height that init() and resize() accept. At 4 bytes a pixel, a frame of
// 16384 x 16384 takes 1 GiB.
constexpr int MAX_SIDE = 16384;

const char* const MISSING_PACKAGES =
    " (Mesa's EGL and software GL: packages libegl-mesa0 libgl1-mesa-dri)";

// Falls through to the EXT form also when the core function exists but gives no display; the
// result is EGL_NO_DISPLAY when neither form gives one.
EGLDisplay surfacelessDisplay() {
    // EGL 1.5 has eglGetPlatformDisplay; older loaders only the EXT form. Both are looked up so
    // that linking never depends on which one the loader exports.
    using GetPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
    auto core = reinterpret_cast<GetPlatformDisplay>(eglGetProcAddress("eglGetPlatformDisplay"));
    if (core != nullptr) {
        EGLDisplay found = core(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (found != EGL_NO_DISPLAY) {
            return found;
        }
    }
    auto ext = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    return ext != nullptr ? ext(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                          : EGL_NO_DISPLAY;
}

// eglGetError() reports on the latest EGL call of this thread and then resets, so this has to run
// before any other EGL call follows the failed one.
std::string eglFailure(const char* what) {
    char code[32];
    std::snprintf(code, sizeof(code), " (EGL error 0x%x)", static_cast<unsigned>(eglGetError()));
    return std::string(what) + code;
}

} // namespace

OffscreenGL::~OffscreenGL() {
    destroy();
}

bool OffscreenGL::init(int frameWidth, int frameHeight, std::string& error) {
    // Refused before destroy(), so a bad size leaves an earlier context and its framebuffer as
    // they were.
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > MAX_SIDE || frameHeight > MAX_SIDE) {
        error = "offscreen GL: frame size " + std::to_string(frameWidth) + "x" +
                std::to_string(frameHeight) + " out of range";
        return false;
    }
    destroy();
    width = frameWidth;
    height = frameHeight;
    noContext = false;
    // Only a failure in this step sets noContext. When the framebuffer or the renderer fails
    // further on it stays false, which is how a caller tells a machine without GL from GL that
    // refused something.
    if (!makeContext(error)) {
        noContext = true;
        destroy();
        return false;
    }
    if (!makeFramebuffer(error)) {
        destroy();
        return false;
    }
    std::string rendererError;
    if (!renderer.init(rendererError)) {
        error = "offscreen GL: " + rendererError;
        destroy();
        return false;
    }
    return true;
}

bool OffscreenGL::makeContext(std::string& error) {
    EGLDisplay eglDisplay = surfacelessDisplay();
    if (eglDisplay == EGL_NO_DISPLAY) {
        error = "offscreen GL: no EGL display on Mesa's surfaceless platform" +
                std::string(MISSING_PACKAGES);
        return false;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(eglDisplay, &major, &minor) != EGL_TRUE) {
        error = "offscreen GL: " + eglFailure("EGL does not initialise") + MISSING_PACKAGES;
        return false;
    }
    display = eglDisplay;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        error = "offscreen GL: " + eglFailure("EGL has no OpenGL ES");
        return false;
    }
    // Left out, the surface type would default to EGL_WINDOW_BIT and rule out configs that cannot
    // draw to a window. EGL_DONT_CARE lifts that condition, as no surface is ever made here.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_SURFACE_TYPE,
                                       EGL_DONT_CARE,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The call also succeeds when nothing matches, with a count of 0, so the count is tested too.
    // In that case the message carries EGL_SUCCESS, 0x3000.
    if (eglChooseConfig(eglDisplay, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
        configCount < 1) {
        error = "offscreen GL: " + eglFailure("no EGL config for OpenGL ES 2 with 8-bit RGBA");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (eglContext == EGL_NO_CONTEXT) {
        error = "offscreen GL: " + eglFailure("no OpenGL ES 2 context");
        return false;
    }
    // Stored before it is made current: destroy() acts on a non-null context only, so this lets it
    // delete the context if the next call fails.
    context = eglContext;
    if (eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) != EGL_TRUE) {
        error =
            "offscreen GL: " + eglFailure("the context cannot be made current without a surface");
        return false;
    }
    return true;
}

// Works from the width and height fields, so callers set those first, with the context current.
// The new framebuffer is left bound.
bool OffscreenGL::makeFramebuffer(std::string& error) {
    // A texture as the colour buffer: RGBA8 renderbuffers are an extension in ES 2.
    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    // The default minifying filter reads mipmaps, and this texture gets level 0 only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[96];
        std::snprintf(text, sizeof(text), "offscreen GL: framebuffer incomplete (0x%x)", status);
        error = text;
        return false;
    }
    return true;
}

// Needs the context current. Setting both names to 0 makes a second call, or one with nothing
// made, harmless.
void OffscreenGL::deleteFramebuffer() {
    if (framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colorTexture != 0) {
        glDeleteTextures(1, &colorTexture);
    }
    framebuffer = 0;
    colorTexture = 0;
}

// The renderer and the framebuffer go first, while the context holding their GL objects still
// exists. Without a context only the fields are reset, so init() can call this at any stage and
// the destructor after it.
void OffscreenGL::destroy() {
    if (context != nullptr) {
        renderer.shutdown();
        deleteFramebuffer();
        // A context that is still current is only marked for deletion by eglDestroyContext, so it
        // is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        eglReleaseThread();
    }
    // The display stays initialised: it is shared by every context of the process.
    framebuffer = 0;
    colorTexture = 0;
    context = nullptr;
    display = nullptr;
}

void OffscreenGL::render(const engine::DrawList& list, engine::Size designSize) {
    if (context == nullptr) {
        return;
    }
    // The binding is state of the context that other GL code may have changed since the last draw.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    renderer.render(list, {static_cast<float>(width), static_cast<float>(height)}, designSize);
}

void OffscreenGL::renderRunningScene() {
    const engine::View* view = engine::SceneManager::getInstance().getView();
    if (context == nullptr || view == nullptr) {
        return;
    }
    // Fractions are cut off: a view 320.7 wide gets a framebuffer 320 wide.
    const engine::Size frame = view->getFrameSize();
    if (!resize(static_cast<int>(frame.width), static_cast<int>(frame.height))) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    renderer.renderRunningScene();
}

// An unchanged size returns at once, so frames of a steady size reallocate nothing, and a size out
// of range keeps the old framebuffer. A real change makes a new texture, and the earlier picture
// is lost.
bool OffscreenGL::resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height) {
        return true;
    }
    if (newWidth <= 0 || newHeight <= 0 || newWidth > MAX_SIDE || newHeight > MAX_SIDE) {
        return false;
    }
    deleteFramebuffer();
    width = newWidth;
    height = newHeight;
    std::string error;
    return makeFramebuffer(error);
}

void OffscreenGL::finish() {
    if (context != nullptr) {
        glFinish();
    }
}

// Four bytes a pixel at the current size: 320 x 480 gives 614400 bytes.
std::vector<std::uint8_t> OffscreenGL::readPixels() {
    if (context == nullptr) {
        return {};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return engine::GLRenderer::readPixels(width, height);
}

std::vector<std::uint8_t> OffscreenGL::pictureOfRunningScene() {
    // The view is checked here as well because renderRunningScene() returns silently without one,
    // and the pixels read next would be those of an earlier picture.
    if (context == nullptr || engine::SceneManager::getInstance().getView() == nullptr) {
        return {};
    }
    renderRunningScene();
    return readPixels();
}
