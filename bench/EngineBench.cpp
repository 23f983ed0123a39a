// The engine's per-frame work on the busiest screens: the particle effects of the level
// completion over the title stream, and the draw list of a screen full of images and text.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Assets.h"
#include "engine/services/Image.h"
#include "engine/services/Texture.h"
#include "game/PelmoraUtils.h"

using namespace engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

Texture* makeTexture(const char* name, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
    return Texture::create(name, std::move(image));
}

// The game's presets, drawn with a texture of the benchmark's own.
ParticleSystem* makePreset(ParticleSystemDef def, Texture* texture) {
    def.texture = nullptr;
    ParticleSystem* system = ParticleSystem::create(def);
    system->setTexture(texture);
    return system;
}

ParticleSystem* makeStream(Texture* texture) {
    ParticleSystemDef def = PelmoraUtils::INTRO_BACK;
    def.totalParticles = 70; // as on the title screen
    return makePreset(def, texture);
}

ParticleSystem* makeBurst(Texture* texture, float x) {
    ParticleSystemDef def = PelmoraUtils::STERREN_REGEN;
    def.autoRemoveOnFinish = false; // burnt-out bursts start again instead of leaving
    def.position = {x, 100};
    return makePreset(def, texture);
}

// One frame of the title stream of 70 particles plus ten star bursts: the scheduler, the
// simulation, the actions and the pool drain. Bursts that burned out start again so every
// frame has the same load.
void BM_TickStreamAndTenBursts(benchmark::State& state) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Texture* texture = makeTexture("GrBackTexture.png", 32, 32);
    layer->addChild(makeStream(texture), 11);
    std::vector<ParticleSystem*> bursts;
    for (int i = 0; i < 10; ++i) {
        bursts.push_back(makeBurst(texture, 30.0f + 28.0f * i));
        layer->addChild(bursts.back(), 600);
    }
    SceneManager& manager = SceneManager::getInstance();
    manager.runWithScene(scene);
    for (int i = 0; i < 600; ++i) { // ten seconds: the stream is full
        manager.tick(FRAME);
    }
    for (auto _ : state) {
        for (ParticleSystem* burst : bursts) {
            if (!burst->isActive() && burst->getParticleCount() == 0) {
                burst->resetSystem();
            }
        }
        manager.tick(FRAME);
    }
    manager.reset();
}
BENCHMARK(BM_TickStreamAndTenBursts)->Unit(benchmark::kMicrosecond);

// Walking a screen of 100 images and 300 glyphs into a reused draw list.
void BM_DrawListHundredSpritesThreeHundredGlyphs(benchmark::State& state) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Texture* picture = makeTexture("levelschild.png", 100, 100);
    for (int i = 0; i < 100; ++i) {
        Sprite* sprite = Sprite::createWithTexture(picture);
        sprite->setPosition(static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 48);
        sprite->setScale(0.5f);
        layer->addChild(sprite, i % 3);
    }
    // Ten labels of thirty glyphs in the game's own font.
    Assets::getInstance().setRootFolder(REKEN_ASSETS_DIR);
    Assets::getInstance().setSearchPaths({"hd"});
    SceneManager::getInstance().setContentScaleFactor(2);
    for (int line = 0; line < 10; ++line) {
        BitmapFontLabel* label =
            BitmapFontLabel::create("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ravie35.fnt");
        if (label == nullptr) {
            state.SkipWithError("the font ravie35.fnt did not load");
            return;
        }
        label->setPosition(160, 20.0f + 45.0f * line);
        label->setScale(0.5f);
        layer->addChild(label, 200);
    }
    SceneManager& manager = SceneManager::getInstance();
    manager.runWithScene(scene);
    manager.tick(FRAME);
    DrawList list;
    for (auto _ : state) {
        list.clear();
        manager.buildDrawList(list);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
    manager.reset();
}
BENCHMARK(BM_DrawListHundredSpritesThreeHundredGlyphs)->Unit(benchmark::kMicrosecond);

} // namespace
