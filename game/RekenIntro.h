#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ColorLayer.h"

namespace engine {
class Ref;
class Scene;
} // namespace engine

// The title screen: the title, the palm tree, the particle stream, the music, the start button
// and the three game-service buttons.
class RekenIntro : public engine::ColorLayer {
public:
    // Where the start button comes to rest: its menu's place plus its own.
    static constexpr engine::Vec2 START_MENU_POSITION{240, 144};
    static constexpr engine::Vec2 START_BUTTON_POSITION{240, 240};
    static engine::Scene* scene();
    static RekenIntro* create();
    RekenIntro() = default;
    ~RekenIntro() override;
    bool init() override;
    const char* getTypeName() const override { return "RekenIntro"; }

    virtual void menuStartCallback(engine::Ref* sender);
    void gameServicesSignIn(engine::Ref* sender);
    void androidLeaderBoard(engine::Ref* sender);
    void androidAchievement(engine::Ref* sender);

private:
    bool addGameServiceMenu();
    void addTitle();
    void addBackground();
    void addStartButton();
    void addParticleStream();
    void addPalmTree();
};
