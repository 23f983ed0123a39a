// Frame time of the GL renderer on this machine's GL (software GL on Mesa here), drawn offscreen at
// 640 x 960: an empty frame, a synthetic frame shaped like the level selection, and the real
// game's level selection and play screen, each with its draw calls and against empty frames
// drawn in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/RealGame.h"
#include "engine/base/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/View.h"
#include "engine/render/DrawList.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"
#include "offscreen/OffscreenGL.h"

namespace {

using engine::BlendMode;
using engine::DrawList;
using engine::DrawQuad;
using engine::Rect;
using engine::Texture;

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 960;
constexpr engine::Size DESIGN{320, 480};
constexpr int TILES = 90;
constexpr int PARTICLES = 70;
constexpr int EMPTY_FRAMES_FOR_RATIO = 500;

// A soft round blob: opaque in the middle, transparent at the edges, like the game's images.
Texture* makeTexture(const std::string& name, int width, int height, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = (x + 0.5f) / width - 0.5f, dy = (y + 0.5f) / height - 0.5f;
            const float inside = 1.0f - (dx * dx + dy * dy) * 4.0f;
            std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = static_cast<std::uint8_t>(inside <= 0 ? 0 : inside >= 0.5f ? 255 : inside * 510);
        }
    }
    Texture* texture = Texture::create(name, std::move(image));
    if (texture != nullptr) {
        texture->retain();
    }
    return texture; // null draws as a solid colour
}

DrawQuad quadAt(float centreX, float centreY, float width, float height, const Texture* texture,
                BlendMode blend = BlendMode::Normal, engine::Color4B color = {}) {
    DrawQuad quad;
    const float left = centreX - width / 2, right = centreX + width / 2;
    const float bottom = centreY - height / 2, top = centreY + height / 2;
    quad.corners[0] = {left, bottom};
    quad.corners[1] = {right, bottom};
    quad.corners[2] = {left, top};
    quad.corners[3] = {right, top};
    quad.texture = texture;
    quad.color = color;
    quad.blend = blend;
    return quad;
}

// The textures of the level selection, at their "hd" sizes.
struct SelectionTextures {
    Texture* background = makeTexture("levelback", 640, 960, 40, 120, 200);
    Texture* tile = makeTexture("levelschild", 200, 200, 240, 200, 80);
    Texture* star = makeTexture("ster50", 100, 100, 255, 230, 0);
    Texture* bigFont = makeTexture("ravie70 page", 512, 512, 255, 255, 255);
    Texture* smallFont = makeTexture("ravie35 page", 256, 256, 255, 255, 255);
    Texture* particle = makeTexture("GrBackTexture", 64, 64, 255, 255, 128);
    Texture* arrow = makeTexture("volgendepagina", 80, 120, 255, 255, 255);

    ~SelectionTextures() {
        for (Texture* t : {background, tile, star, bigFont, smallFont, particle, arrow}) {
            engine::safeRelease(t);
        }
    }
};

// Drawing order as the scene graph gives it: the background, the particles (z 1), the tiles
// (z 100; each its image, three stars, then its two labels), the page indicators, the arrows.
// Tiles of other pages wait off screen, as in the game.
DrawList levelSelectionFrame(const SelectionTextures& t) {
    DrawList list;
    list.add(quadAt(160, 240, 320, 480, t.background));
    for (int i = 0; i < PARTICLES; ++i) {
        const float size = 20.0f + static_cast<float>((i * 37) % 50);
        list.add(quadAt(static_cast<float>((i * 53) % 320), static_cast<float>((i * 97) % 480),
                        size, size, t.particle, BlendMode::Additive, {255, 255, 64, 200}));
    }
    for (int tile = 0; tile < TILES; ++tile) {
        const int slot = tile % 9;
        const bool onScreen = tile < 9;
        const float x = onScreen ? 60.0f + 100.0f * static_cast<float>(slot % 3) : 480.0f;
        const float y = onScreen ? 350.0f - 100.0f * static_cast<float>(slot / 3) : 240.0f;
        list.add(quadAt(x, y, 100, 100, t.tile));
        list.add(quadAt(x - 25, y + 7, 50, 50, t.star));
        list.add(quadAt(x, y + 3, 50, 50, t.star));
        list.add(quadAt(x + 25, y + 7, 50, 50, t.star));
        list.add(quadAt(x - 9, y + 25, 18, 35, t.bigFont)); // level number, two glyphs
        list.add(quadAt(x + 9, y + 25, 18, 35, t.bigFont));
        list.add(quadAt(x - 6, y - 25, 12, 20, t.smallFont)); // high score, two glyphs
        list.add(quadAt(x + 6, y - 25, 12, 20, t.smallFont));
    }
    for (int page = 0; page < 10; ++page) {
        list.add(quadAt(110.0f + 15.0f * static_cast<float>(page), 410, 12, 12, t.particle));
    }
    list.add(quadAt(10, 240, 40, 60, t.arrow));
    list.add(quadAt(310, 240, 40, 60, t.arrow));
    return list;
}

bool startGL(OffscreenGL& gl, benchmark::State& state) {
    std::string error;
    if (!gl.init(FRAME_WIDTH, FRAME_HEIGHT, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

double secondsPerFrame(OffscreenGL& gl, const DrawList& list, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        gl.render(list, DESIGN);
        gl.finish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_EmptyFrame(benchmark::State& state) {
    OffscreenGL gl;
    if (!startGL(gl, state)) {
        return;
    }
    const DrawList empty;
    for (auto _ : state) {
        gl.render(empty, DESIGN);
        gl.finish();
    }
    state.counters["draw_calls"] = gl.getRenderer().getDrawCallCount();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_LevelSelectionFrame(benchmark::State& state) {
    OffscreenGL gl;
    if (!startGL(gl, state)) {
        return;
    }
    const SelectionTextures textures;
    const DrawList frame = levelSelectionFrame(textures);
    secondsPerFrame(gl, frame, 10); // uploads the textures and warms up
    const double emptySeconds = secondsPerFrame(gl, DrawList(), EMPTY_FRAMES_FOR_RATIO);
    double frameSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gl.render(frame, DESIGN);
        gl.finish();
        frameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perFrame = frameSeconds / static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(frame.quads().size());
    state.counters["draw_calls"] = gl.getRenderer().getDrawCallCount();
    state.counters["empty_ms"] = emptySeconds * 1000;
    state.counters["x_empty"] = perFrame / emptySeconds;
}
BENCHMARK(BM_LevelSelectionFrame)->Unit(benchmark::kMillisecond);

// The running scene as a host draws it each frame: the walk into a draw list, then GL.
double secondsPerSceneFrame(OffscreenGL& gl, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        gl.renderRunningScene();
        gl.finish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

bool openLevelSelection(RealGame& game) {
    game.openLevelSelection();
    return game.isShowing("RekenSelectLevel");
}
bool openLevelOne(RealGame& game) {
    game.openLevel(1);
    return game.isShowing("RekenTafelLayer");
}
bool showNothing(RealGame&) {
    engine::SceneManager& manager = engine::SceneManager::getInstance();
    manager.reset();
    // A view with nothing running: the frame is cleared and nothing else is drawn.
    manager.setView(engine::View::create("empty"));
    return manager.getView() != nullptr;
}

// One of the game's real screens, still (no ticks while measured), drawn frame after frame.
void BM_RealScreen(benchmark::State& state, bool (*bringUp)(RealGame&)) {
    OffscreenGL gl;
    if (!startGL(gl, state)) {
        return;
    }
    {
        RealGame game;
        std::string error;
        if (!game.launch(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!bringUp(game)) {
            state.SkipWithError("the screen did not come up");
            return;
        }
        secondsPerSceneFrame(gl, 10); // uploads the textures and warms up
        const double emptySeconds = secondsPerFrame(gl, DrawList(), EMPTY_FRAMES_FOR_RATIO);
        double frameSeconds = 0;
        for (auto _ : state) {
            frameSeconds += secondsPerSceneFrame(gl, 1);
        }
        gl.renderRunningScene();
        const engine::GLRenderer& renderer = gl.getRenderer();
        const double perFrame = frameSeconds / static_cast<double>(state.iterations());
        state.counters["frame_ms"] = perFrame * 1000;
        state.counters["draw_calls"] = renderer.getDrawCallCount();
        state.counters["quads"] = renderer.getDrawnQuadCount();
        state.counters["atlas_pages"] = renderer.getAtlasPageCount();
        state.counters["empty_ms"] = emptySeconds * 1000;
        state.counters["x_empty"] = perFrame / emptySeconds;
    }
    // The atlas goes with the game's textures, before the GL context does.
    engine::TextureCache::getInstance().removeAllTextures();
}
BENCHMARK_CAPTURE(BM_RealScreen, LevelSelection, openLevelSelection)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealScreen, PlayLevel1, openLevelOne)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RealScreen, Empty, showNothing)->Unit(benchmark::kMillisecond);

} // namespace
