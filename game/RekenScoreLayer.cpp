/*
 * Keeps a running score and a level number and shows both as bitmap font labels. Points go to the
 * real score at once, and the scheduled update lets the shown score follow it. A new level is
 * announced by a large banner that shrinks over the level label, and the label itself changes when
 * the banner is done. The labels are made in init and may be null, so the methods that write to
 * them test them first.
 */
#include "game/RekenScoreLayer.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/EaseElasticIn.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/Sprite.h"
#include "game/PelmoraUtils.h"
#include "game/RekenApp.h"

using engine::log;

namespace {
const engine::Vec2 LEVEL_LABEL_POSITION{57, 457};

// The labels start with a placeholder of full stops that the real text replaces.
engine::BitmapFontLabel* addLabel(engine::Layer* layer, const char* font, int placeholderLength,
                                  engine::Vec2 at, float scale, int z) {
    engine::BitmapFontLabel* label = engine::BitmapFontLabel::create(
        std::string(static_cast<size_t>(placeholderLength), '.'), font);
    if (label == nullptr) {
        return nullptr;
    }
    label->setPosition(at);
    label->setScale(scale);
    layer->addChild(label, z);
    return label;
}
} // namespace

RekenScoreLayer* RekenScoreLayer::create() {
    return engine::createAutoreleased<RekenScoreLayer>();
}

bool RekenScoreLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    log("scorelayer Init");
    huidigeScore = 0;
    getoondeScore = 0;
    level = 0;
    log("Init level = %d", level);
    if (engine::Sprite* background = engine::Sprite::create("scoreback.png")) {
        background->setAnchorPoint({1, 1});
        background->setPosition(320, 480);
        addChild(background, 10);
    }
    scoreLabel = addLabel(this, "ravie35.fnt", 109, {230, 457}, 1, 11);
    levelLabel = addLabel(this, "ravie35.fnt", 91, LEVEL_LABEL_POSITION, 1, 10);
    levelBanner = addLabel(this, "ravie70.fnt", 109, {-320, 480}, 0.001f, 10);
    return true;
}

void RekenScoreLayer::onEnter() {
    Layer::onEnter();
    log("ScoreSprite On enter");
    schedule("updateGameScore", [this](float dt) { updateGameScore(dt); });
    log("ScoreSprite On enter update game ready");
}

void RekenScoreLayer::setLevel(int newLevel) {
    // The first level has no older number to keep on screen, so the label is filled at once. Later
    // levels leave the old number up until doToonLevel runs.
    if (level == 0 && levelLabel != nullptr) {
        levelLabel->setString(PelmoraUtils::formatString("%d", newLevel));
    }
    if (level == newLevel) {
        return;
    }
    level = newLevel;
    if (levelBanner == nullptr) {
        return;
    }
    const bool spanish = std::strncmp(RekenApp::shared()->getTaalString(), "_es", 3) == 0;
    levelBanner->setString(
        PelmoraUtils::formatString(spanish ? "Nivel: %d" : "Level: %d", newLevel));
    // Starts the banner from the same place and size each time, since a finished run leaves it
    // shrunk to 0.001.
    levelBanner->setPosition(LEVEL_LABEL_POSITION);
    levelBanner->setScale(0.7f);
    // The steps are 0.1 s of rest, 1.8 s of elastic shrinking from 0.7 to 0.4 and 0.2 s down to
    // 0.001, so the label takes the new number after about 2.1 s.
    levelBanner->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.1f),
        engine::EaseElasticIn::create(engine::ScaleTo::create(1.8f, 0.4f), 0.3f),
        engine::ScaleTo::create(0.2f, 0.001f),
        engine::CallFunc::create([this] { doToonLevel(); }),
    }));
}

void RekenScoreLayer::doGescoord(std::int64_t punten) {
    huidigeScore += punten;
}

void RekenScoreLayer::updateGameScore(float) {
    bijwerkenScore();
}

void RekenScoreLayer::bijwerkenScore() {
    // With a real score of 27 and 25 shown, two calls bring it to 27 and later ones leave it
    // there.
    if (huidigeScore - getoondeScore >= 1) {
        ++getoondeScore;
    }
    if (scoreLabel != nullptr) {
        scoreLabel->setString(PelmoraUtils::formatString("%" PRId64, getoondeScore));
    }
}

void RekenScoreLayer::doToonLevel() {
    if (levelLabel != nullptr) {
        levelLabel->setString(PelmoraUtils::formatString("%d", level));
    }
}
