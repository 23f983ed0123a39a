// Level completion: the overlay, the high score, the stars and the unlock; then the results.
#include <cstring>

#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/AudioEngine.h"
#include "game/LevelCatalogue.h"
#include "game/PelmoraUtils.h"
#include "game/RekenApp.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenResult.h"
#include "game/RekenScoreLayer.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"

using engine::log;

namespace {

// The button and banner share one layer, the texts lie one above it, and the star rain falls over
// both. The wrong-answer text stands at the same spot as the continue button, so it needs the
// higher value to be drawn on top of it.
constexpr int OVERLAY_Z = 300;
constexpr int OVERLAY_TEXT_Z = 301;
constexpr int STAR_RAIN_Z = 600;

struct Texts {
    const char* banner;
    const char* right;
    const char* wrong;
    const char* unlocked;
};

// Compares only the first three characters of the suffix, and anything other than "_nl" or "_es"
// gets English. The texts with %d are format strings: each takes exactly one int, so a new
// language must keep that single placeholder.
Texts textsFor(const char* suffix) {
    if (std::strncmp(suffix, "_nl", 3) == 0) {
        return {"result_nl.png", "Goed: %d", "Fout: %d", "Niveau: %d\nGeopend"};
    }
    if (std::strncmp(suffix, "_es", 3) == 0) {
        return {"result_es.png", "Bien: %d", "Mal: %d", "Nivel: %d\nAbrir"};
    }
    return {"result_en.png", "Right: %d", "Wrong: %d", "Level: %d\nUnlocked"};
}

void addLabel(engine::Node* layer, const std::string& text, engine::Vec2 position) {
    if (engine::BitmapFontLabel* label = engine::BitmapFontLabel::create(
            text, "ravie70.fnt", 0, engine::TextAlignment::Center)) {
        label->setPosition(position);
        layer->addChild(label, OVERLAY_TEXT_Z);
    }
}

} // namespace

// Measures the score against 30 points per exercise. The comparisons are strict, so a score
// exactly on a threshold stays in the lower class. With 10 exercises the yardstick is 300: 150
// gives no star, 151 one, 226 two and 271 three. The tests run upward and each later one
// overwrites the earlier result.
int RekenTafelLayer::beoordeel(std::int64_t score) const {
    const double max = 30.0 * static_cast<double>(sommen.size());
    const double s = static_cast<double>(score);
    int stars = 0;
    if (s > 0.5 * max) {
        stars = 1;
    }
    if (s > 0.75 * max) {
        stars = 2;
    }
    if (s > 0.9 * max) {
        stars = 3;
    }
    return stars;
}

// Puts up what the player sees at the end: the continue button, the banner and the two counts. It
// reads aantalgoed and aantalfout once, so both must be final before the call.
void RekenTafelLayer::toonOverlay() {
    const Texts texts = textsFor(RekenApp::shared()->getTaalString());
    engine::ImageMenuItem* proceed = engine::ImageMenuItem::create(
        "score.png", "score.png", [this](engine::Ref* sender) { eindeScene(sender); });
    engine::Menu* menu = engine::Menu::create();
    if (proceed != nullptr && menu != nullptr) {
        proceed->setScale(1.1f);
        proceed->setPosition(CONTINUE_BUTTON_POSITION);
        menu->addChild(proceed);
        // Both Enter keys do the same as a tap on the button, so a player with a hardware keyboard
        // can go on as well.
        for (const char* enter : {engine::KeyEvent::RETURN, engine::KeyEvent::KEYPAD_ENTER}) {
            menu->bindKey(enter, proceed);
        }
        menu->setPosition(0, 0);
        addChild(menu, OVERLAY_Z);
    }
    if (engine::Sprite* banner = engine::Sprite::create(texts.banner)) {
        banner->setPosition(160, 384);
        addChild(banner, OVERLAY_Z);
        // The banner wobbles without end: 0.4 seconds towards wide and flat, 0.4 seconds towards
        // narrow and tall, then again.
        banner->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::ScaleTo::create(0.4f, 1.01f, 0.95f),
            engine::ScaleTo::create(0.4f, 0.95f, 1.01f),
        })));
    }
    addLabel(this, PelmoraUtils::formatString(texts.right, aantalgoed), {160, 288});
    addLabel(this, PelmoraUtils::formatString(texts.wrong, aantalfout), {160, 240});
}

// Completes the level only while the last exercise is the current one: with 10 exercises
// huidigesom must be 9. At any other exercise, or with an empty list (n - 1 is then -1), it goes
// straight to the results, without overlay, high score, stars or unlock.
void RekenTafelLayer::klaar() {
    const int n = static_cast<int>(sommen.size());
    log("Klaar %d, %d", huidigesom, n);
    if (huidigesom != n - 1) {
        eindeScene(this);
        return;
    }
    // Set before anything is shown, so that isAfgelopen already reports the end while the overlay
    // waits for the player.
    afgelopen = true;
    if (antwoordMenu != nullptr) {
        // The answers are taken no more; the overlay covers them.
        antwoordMenu->setKeysEnabled(false);
    }
    if (rekenKeyLayer != nullptr) {
        // A slide still running after a quick last answer would bring the keypad back over
        // the overlay, so it ends here.
        rekenKeyLayer->stopAllActions();
        rekenKeyLayer->doHideKeyboard();
    }
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.stopBackgroundMusic();
    audio.playEffect("kidscheering.mp3", false, 1.0f, 0.0f, 1.0f);
    audio.playEffect("levelup.mp3", false, 1.0f, 0.0f, 1.0f);

    // The overlay comes before the progress is looked up, so a player without a Status still gets
    // the button that leads to the results.
    toonOverlay();
    Status* status = RekenApp::currentStatus();
    const int level = status != nullptr ? status->getStartLevel() : 0;
    if (status == nullptr) {
        log("Klaar: geen voortgang om op te slaan");
        return;
    }
    // Read before setUnlockLevel changes it below; the unlock test needs the value from the start
    // of this completion.
    const int unlock = status->getUnlockLevel();
    const std::int64_t score = rekenScoreLayer != nullptr ? rekenScoreLayer->getHuidigeScore() : 0;
    // The score is handed over even when answers were wrong. Everything after the next check, the
    // star rain, the stars and the unlock, takes a level without a single mistake.
    status->setHighScoreLevel(level, static_cast<int>(score));
    if (aantalfout != 0) {
        return;
    }
    if (engine::ParticleSystem* rain = PelmoraUtils::getParticleSterrenRegen()) {
        rain->setPosition(160, 100);
        addChild(rain, STAR_RAIN_Z);
    }
    status->setAantalStarsLevel(level, beoordeel(score));
    status->setHighScoreLevel(level, static_cast<int>(score));
    // Only the furthest opened level opens a new one. With unlock at 5, replaying level 3 changes
    // nothing, while level 5 opens level 6. At LEVEL_COUNT there is no further level to open.
    if (level < unlock || unlock >= LevelCatalogue::LEVEL_COUNT) {
        return;
    }
    const int next = unlock + 1;
    status->setUnlockLevel(next);
    log("Unlocklevel %d saved.", next);
    if (engine::BitmapFontLabel* notice = engine::BitmapFontLabel::create(
            PelmoraUtils::formatString(textsFor(RekenApp::shared()->getTaalString()).unlocked,
                                       next),
            "ravie70.fnt", 0, engine::TextAlignment::Center)) {
        notice->setPosition(160, 120);
        addChild(notice, OVERLAY_TEXT_Z);
    }
}

// Both the continue button and klaar end here. The flag lets only the first call through, since a
// second tap during the fade would otherwise start another scene change. Setting afgelopen here as
// well covers a level left before its last exercise, where klaar has not set it.
void RekenTafelLayer::eindeScene(engine::Ref*) {
    if (naarResultaten) {
        return;
    }
    naarResultaten = true;
    afgelopen = true;
    engine::Scene* scene = engine::Scene::create();
    RekenResult* results = RekenResult::create();
    if (scene == nullptr || results == nullptr) {
        log("eindeScene: kan de resultaten niet maken");
        return;
    }
    scene->addChild(results);
    // The results get the exercises themselves, which carry the given answers beside the correct
    // ones.
    results->setSommen(sommen);
    engine::SceneManager::getInstance().replaceScene(
        engine::TransitionFade::create(0.5f, scene, {0, 0, 0}));
}
