/*
 * Declares the level selection as one layer whose working state is three arrays of sprites, the
 * highest open level and the current page. The arrays are set through methods that take a
 * reference of their own. Tiles and arrows share one range of index numbers, so a single int from
 * geefTegelIndex tells what was touched.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/LevelCatalogue.h"
#include "game/LevelSelectionKeys.h"

namespace engine {
class Array;
class ParticleSystem;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace engine

// The level selection: 90 tiles on 10 pages of 3 x 3, page arrows and indicators, totals.
class RekenSelectLevel : public engine::Layer {
public:
    static constexpr int KIND_UNLOCKED = 1;
    static constexpr int KIND_LOCKED = 3;
    // Past the tile indices 0 … 89.
    static constexpr int INDEX_PREVIOUS = LevelCatalogue::LEVEL_COUNT;
    // One past INDEX_PREVIOUS, so with 90 levels the arrows are 90 and 91.
    static constexpr int INDEX_NEXT = LevelCatalogue::LEVEL_COUNT + 1;
    static constexpr int TAG_STARS_TOTAL = 50005;
    static constexpr int TAG_POINTS_TOTAL = 50006;
    // The button back to the title, and the page arrows.
    static constexpr engine::Vec2 MENU_BUTTON_POSITION{25, 455};
    static constexpr engine::Vec2 PREVIOUS_PAGE_POSITION{10, 240};
    static constexpr engine::Vec2 NEXT_PAGE_POSITION{310, 240};

    static engine::Scene* scene();
    static RekenSelectLevel* create();
    RekenSelectLevel() = default;
    ~RekenSelectLevel() override;
    bool init() override;
    const char* getTypeName() const override { return "RekenSelectLevel"; }
    virtual bool onTouchBegan(engine::Touch* touch);

    virtual engine::Array* getLevelsArray() const { return levelsArray; }
    virtual void setLevelsArray(engine::Array* array);
    virtual engine::Array* getPageArray() const { return pageArray; }
    virtual void setPageArray(engine::Array* array);
    virtual engine::Array* getControlsArray() const { return controlsArray; }
    virtual void setControlsArray(engine::Array* array);
    virtual void doMenu(engine::Ref* sender);
    virtual void doLevel(int level);
    virtual engine::Sprite* maakLevelSprite(int level, int kind);

    void maakSprites();
    void vanPaginaNaarPagina(int from, int to);
    void showVolgendeVorige();
    int geefTegelIndex(engine::Vec2 point) const;
    int getHuidigePagina() const { return huidigePagina; }

private:
    engine::Sprite* tile(int index) const;
    engine::Sprite* control(int index) const;
    void pageIn(int page);
    void pageOut(int page, engine::Vec2 to);
    void addStar(engine::Sprite* tile, engine::Vec2 position, bool lit);
    void addTotals();
    void addBackgroundParticles();

    // Only the first nine places are filled, one for each tile on a page.
    engine::Vec2 tegelPosities[16];
    // Level 1 is at index 0. This array and the two below are held by reference count and given
    // back in the destructor.
    engine::Array* levelsArray = nullptr;
    engine::Array* pageArray = nullptr;
    engine::Array* controlsArray = nullptr;
    // Read from the progress store in init; doLevel asks the store again.
    int unlockLevel = 0;
    // Counts from 1, with 0 for no page shown yet.
    int huidigePagina = 0;
    engine::ParticleSystem* backgroundParticles = nullptr;
    LevelSelectionKeys keys{*this};
};
