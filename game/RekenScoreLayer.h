#pragma once

#include <cstdint>

#include "engine/scene/Layer.h"

namespace engine {
class BitmapFontLabel;
}

// The score display at the top of the play screen: the level being played and the points,
// which count up one point per frame toward the real score.
class RekenScoreLayer : public engine::Layer {
public:
    static RekenScoreLayer* create();
    bool init() override;
    const char* getTypeName() const override { return "RekenScoreLayer"; }
    void onEnter() override;

    void setLevel(int newLevel);
    void doGescoord(std::int64_t punten);
    std::int64_t getHuidigeScore() const { return huidigeScore; }
    std::int64_t getGetoondeScore() const { return getoondeScore; }
    int getLevel() const { return level; }
    void updateGameScore(float dt);
    void bijwerkenScore();
    void doToonLevel();

private:
    int level = 0;
    engine::BitmapFontLabel* scoreLabel = nullptr;
    engine::BitmapFontLabel* levelLabel = nullptr;
    engine::BitmapFontLabel* levelBanner = nullptr;
    std::int64_t huidigeScore = 0;
    std::int64_t getoondeScore = 0;
};
