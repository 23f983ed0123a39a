/*
 * Runs one round of exercises, from making the set to the last answer. scene() stacks the score,
 * play and keypad layers and ties them together; init makes the exercises, which also settles
 * whether the player types the result or picks one of three buttons. An answer arrives in setGetal
 * or gekozen, and both end in scoorEnGaVerder, which scores it, hands it to the practice history
 * and shows the next exercise or closes the round. somtijd is the shared clock: toonHuidigeSom
 * sets it to zero, updateGame adds to it, and scoring and history read it.
 */
#include "game/RekenTafelLayer.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "game/LevelCatalogue.h"
#include "game/PelmoraUtils.h"
#include "game/PracticeHistory.h"
#include "game/PracticeRound.h"
#include "game/RekenApp.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenScoreLayer.h"
#include "game/SommenMaker.h"
#include "game/Status.h"

using engine::log;

namespace {

constexpr int LABEL_Z = 200;
constexpr int PLACEHOLDER_LENGTH = 260;
constexpr float MAX_POINTS = 30.0f;
constexpr int MIN_POINTS = 5;

} // namespace

RekenTafelLayer::RekenTafelLayer() = default;

RekenTafelLayer::~RekenTafelLayer() {
    log("Dealloc RekenTafelLayer");
}

RekenTafelLayer* RekenTafelLayer::create() {
    return engine::createAutoreleased<RekenTafelLayer>();
}

// If a layer cannot be made, the scene is returned with those added before it, and the layers are
// not tied together.
engine::Scene* RekenTafelLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    RekenScoreLayer* score = RekenScoreLayer::create();
    if (score == nullptr) {
        return scene;
    }
    scene->addChild(score, 20);
    RekenTafelLayer* play = create();
    if (play == nullptr) {
        return scene;
    }
    scene->addChild(play, 10);
    RekenKeyLayer* keypad = RekenKeyLayer::create();
    if (keypad == nullptr) {
        return scene;
    }
    scene->addChild(keypad, 30);
    // The layers are tied together only after all three exist, so init cannot use the score or
    // keypad layer. onEnter and later calls can, and still test for null.
    keypad->setDelegate(play);
    play->setRekenScoreLayer(score);
    play->setRekenKeyLayer(keypad);
    return scene;
}

bool RekenTafelLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    // Has to run first, because it sets metKeyboard, which decides below whether the three answer
    // buttons are made.
    maakSommen();
    if (engine::Sprite* background = engine::Sprite::create("backeiland.png")) {
        background->setPosition(160, 240);
        addChild(background, 0);
    }
    maakExitKnop();
    if (metKeyboard) {
        return true;
    }
    return maakAntwoordKnoppen();
}

// The buttons get no text here: toonHuidigeSom lays the labels over them at the same
// CHOICE_POSITIONS. False means the menu or a button could not be made, and init passes that on as
// its own failure.
bool RekenTafelLayer::maakAntwoordKnoppen() {
    using Callback = void (RekenTafelLayer::*)(engine::Ref*);
    const Callback callbacks[] = {&RekenTafelLayer::uitkomst1Callback,
                                  &RekenTafelLayer::uitkomst2Callback,
                                  &RekenTafelLayer::uitkomst3Callback};
    engine::Menu* menu = engine::Menu::create();
    if (menu == nullptr) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const Callback callback = callbacks[i];
        engine::ImageMenuItem* item = engine::ImageMenuItem::create(
            "keynumber.png", "keynumber.png",
            [this, callback](engine::Ref* sender) { (this->*callback)(sender); });
        if (item == nullptr) {
            return false;
        }
        item->setPosition(CHOICE_POSITIONS[i]);
        menu->addChild(item);
        // 1, 2 and 3 of the top row and of the numeric pad.
        const std::string digit = std::to_string(i + 1);
        menu->bindKey(digit, item);
        menu->bindKey("Keypad " + digit, item);
    }
    menu->bindFocusKeys(engine::KeyEvent::UP, engine::KeyEvent::DOWN);
    menu->bindPressFocusedKey(engine::KeyEvent::RETURN);
    menu->bindPressFocusedKey(engine::KeyEvent::KEYPAD_ENTER);
    menu->setPosition(0, 0);
    addChild(menu, 0);
    antwoordMenu = menu;
    return true;
}

// The way out of a level before its end; it leads straight to the results list.
void RekenTafelLayer::maakExitKnop() {
    engine::ImageMenuItem* exit = engine::ImageMenuItem::create(
        "exit1.png", "exit2.png", [this](engine::Ref* sender) { menuCloseCallback(sender); });
    engine::Menu* menu = engine::Menu::create();
    if (exit == nullptr || menu == nullptr) {
        return;
    }
    exit->setPosition(EXIT_BUTTON_POSITION);
    exit->setScale(EXIT_BUTTON_SCALE);
    menu->addChild(exit);
    menu->bindKey(engine::KeyEvent::ESCAPE, exit);
    menu->setPosition(0, 0);
    addChild(menu, 100);
}

void RekenTafelLayer::onEnter() {
    log("RekenTafelLayer Onenter");
    Layer::onEnter();
    schedule("updateGame", [this](float dt) { updateGame(dt); });
    const int level = startLevel();
    log("onEnter Set Level");
    if (rekenScoreLayer != nullptr) {
        rekenScoreLayer->setLevel(level);
    }
    log("Onenter startlevel %d", level);
    // The exercise is shown here and not in init, because the keypad layer is not yet known there.
    toonHuidigeSom();
}

// Makes a label the first time a tag is asked for and hands back the same node after that, so
// font, position and scale count only when the label is made.
engine::Node* RekenTafelLayer::labelWithTag(int tag, const char* font, engine::Vec2 position,
                                            float scale) {
    if (engine::Node* existing = getChildByTag(tag)) {
        return existing;
    }
    engine::BitmapFontLabel* label =
        engine::BitmapFontLabel::create(std::string(PLACEHOLDER_LENGTH, '.'), font);
    if (label == nullptr) {
        return nullptr;
    }
    label->setPosition(position);
    label->setScale(scale);
    addChild(label, LABEL_Z, tag);
    return label;
}

// Tests the sign before the cast, since a negative index would turn into a huge unsigned one.
// Callers must be ready for null.
Som* RekenTafelLayer::huidigeSomOfNull() const {
    return huidigesom >= 0 ? sommen.at(static_cast<std::size_t>(huidigesom)) : nullptr;
}

void RekenTafelLayer::toonHuidigeSom() {
    log("ToonHuidigeSom)");
    // The clock counts per exercise, since the points and the history both use the time spent on
    // this one alone.
    somtijd = 0;
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("superstager.mp3", true);
    Som* som = huidigeSomOfNull();
    if (som == nullptr) {
        log("RekenTafelLayer: geen som %d in een set van %zu", huidigesom, sommen.size());
        return;
    }
    auto setText = [](engine::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<engine::BitmapFontLabel*>(node)) {
            label->setString(text);
        }
    };
    setText(labelWithTag(TAG_PROGRESS, "ravie70.fnt", {160, 412}, 0.5f),
            PelmoraUtils::formatString("%d/%d", huidigesom + 1, static_cast<int>(sommen.size())));
    setText(labelWithTag(TAG_QUESTION, "ravie70.fnt", {160, 336}, 1), som->somString);
    const int keuzes[] = {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
    for (int i = 0; i < 3; ++i) {
        engine::Node* choice =
            labelWithTag(TAG_FIRST_CHOICE + i, "ravie70.fnt", CHOICE_POSITIONS[i], 1);
        setText(choice, PelmoraUtils::formatString("%d", keuzes[i]));
        // On the keypad the player has to produce the result alone, so the choices are filled in
        // but kept out of sight.
        if (choice != nullptr && metKeyboard) {
            choice->setVisible(false);
        }
    }
    if (rekenKeyLayer == nullptr) {
        return;
    }
    if (metKeyboard) {
        log("Start reken keyb");
        rekenKeyLayer->doHideShowKeyboard();
    } else {
        rekenKeyLayer->doHideKeyboard();
    }
}

// The answer is stored in the exercise before scoring, because recordAnswer reads it back from
// there. Once afgelopen is set, or without an exercise, the answer is dropped.
void RekenTafelLayer::setGetal(int getal) {
    log("Uitkomst %d,", getal);
    log("getHuidigeSom() = %d", huidigesom);
    Som* som = huidigeSomOfNull();
    if (afgelopen || som == nullptr) {
        log("RekenTafelLayer: antwoord %d genegeerd", getal);
        return;
    }
    som->setGegevenUitkomst(getal);
    scoorEnGaVerder(getal == som->getJuisteUitkomst());
}

// Turns button 1, 2 or 3 into the value it showed and stores that as the given answer; another
// number leaves the stored answer as it was.
void RekenTafelLayer::gekozen(int keuze) {
    Som* som = huidigeSomOfNull();
    if (afgelopen || som == nullptr) {
        log("RekenTafelLayer: keuze %d genegeerd", keuze);
        return;
    }
    if (keuze == 1) {
        som->setGegevenUitkomst(som->getKeuze1());
    } else if (keuze == 2) {
        som->setGegevenUitkomst(som->getKeuze2());
    } else if (keuze == 3) {
        som->setGegevenUitkomst(som->getKeuze3());
    }
    scoorEnGaVerder(som->getGegevenUitkomst() == som->getJuisteUitkomst());
}

void RekenTafelLayer::scoorEnGaVerder(bool goed) {
    // The cast to int matters for an empty set: 0 - 1 is then -1, where an unsigned size would
    // wrap to a huge number.
    const bool laatste = huidigesom >= static_cast<int>(sommen.size()) - 1;
    // The level's progress is saved before its last answer goes into the history, so the
    // history can never take the room the save needs.
    if (!laatste) {
        // Must come before the step to the next exercise, which changes huidigesom and resets
        // somtijd, both part of the record.
        recordAnswer(goed);
    }
    if (goed) {
        log("Goed");
        ++aantalgoed;
        // An answer after 12.4 s earns 30 - 12.4 = 17.6, cut to 17. After 27 s only 3 would be
        // left, so it is raised to 5, as are the negative values of still slower answers.
        int punten = static_cast<int>(MAX_POINTS - somtijd);
        if (punten <= MIN_POINTS - 1) {
            punten = MIN_POINTS;
        }
        if (rekenScoreLayer != nullptr) {
            rekenScoreLayer->doGescoord(static_cast<std::int64_t>(punten));
        }
    } else {
        ++aantalfout;
        log("Fout");
        engine::AudioEngine::getInstance().playEffect("cartoon019.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    if (huidigesom < static_cast<int>(sommen.size()) - 1) {
        ++huidigesom;
        toonHuidigeSom();
    } else {
        klaar();
        recordAnswer(goed);
        PracticeHistory::getInstance().flush(false);
        // Goes back to 0 only after recordAnswer, which needs the index to find the last exercise.
        huidigesom = 0;
    }
}

void RekenTafelLayer::uitkomst1Callback(engine::Ref*) {
    log("keuze 1");
    gekozen(1);
}

void RekenTafelLayer::uitkomst2Callback(engine::Ref*) {
    log("keuze 2");
    gekozen(2);
}

void RekenTafelLayer::uitkomst3Callback(engine::Ref*) {
    log("keuze 3");
    gekozen(3);
}

void RekenTafelLayer::menuCloseCallback(engine::Ref*) {
    engine::AudioEngine::getInstance().playEffect("button_push.mp3", false, 1.0f, 0.0f, 1.0f);
    // Leaving early never rates the level: straight to the results list.
    if (!afgelopen) {
        // afgelopen is set just after this, so a second press of the button records no second
        // exit.
        recordExit();
    }
    afgelopen = true;
    eindeScene(this);
}

// The first call finds no timer label, makes one and returns; the text follows from the next call
// on.
void RekenTafelLayer::updateGame(float dt) {
    somtijd += dt;
    engine::Node* timer = getChildByTag(TAG_TIMER);
    if (timer == nullptr) {
        engine::BitmapFontLabel* label =
            engine::BitmapFontLabel::create(std::string(PLACEHOLDER_LENGTH, '.'), "ravie35.fnt");
        if (label != nullptr) {
            label->setAnchorPoint({1, 0});
            addChild(label, LABEL_Z, TAG_TIMER);
            label->setPosition(310, 410);
            label->setScale(0.8f);
        }
        return;
    }
    // At 75.3 s this gives 1 minute and 75 % 60 = 15 seconds, shown as 01:15. The minutes start
    // again at 0 after an hour.
    const unsigned minutes = static_cast<unsigned>(somtijd / 60.0f) % 60;
    const unsigned seconds = static_cast<unsigned>(somtijd) % 60;
    if (auto* label = dynamic_cast<engine::BitmapFontLabel*>(timer)) {
        label->setString(PelmoraUtils::formatString("%02u:%02u", minutes, seconds));
    }
}

int RekenTafelLayer::startLevel() const {
    Status* status = RekenApp::currentStatus();
    return status != nullptr ? status->getStartLevel() : 0;
}

void RekenTafelLayer::maakSommen() {
    SommenMaker* maker = SommenMaker::create();
    Status* status = RekenApp::currentStatus();
    if (status == nullptr) {
        log("maakSommen: no progress store, no level to make");
    }
    const int level = status != nullptr ? status->getStartLevel() : 0;
    const LevelCatalogue::Level* vraag = LevelCatalogue::level(level);
    // A practice round comes before the chosen level, so its facts are used even when the
    // catalogue has an entry for that level.
    if (PracticeRound::isPlaying(status)) {
        // Recall, not recognition: a practice round is answered on the keypad.
        sommen = SommenMaker::maakSommen(PracticeRound::getInstance().getFacts());
        metKeyboard = true;
    } else if (maker == nullptr) {
        log("maakSommen: no memory for the exercise maker");
    } else if (vraag != nullptr) {
        sommen = SommenMaker::maakSommen(vraag->operation, vraag->firstFrom, vraag->firstTo,
                                         vraag->secondFrom, vraag->secondTo, vraag->resultMin,
                                         vraag->resultMax);
        sommen = maker->wisDubbele(sommen);
        // Works on what wisDubbele returned, so the limit on the number of exercises applies to
        // that set and not to the full one.
        sommen = maker->keepAantal(sommen, LevelCatalogue::EXERCISES_PER_LEVEL);
        if (vraag->shuffled) {
            sommen = maker->husselSommenArray(sommen);
        }
        metKeyboard = LevelCatalogue::usesKeypad(level);
        soort = vraag->operation;
    }
    huidigesom = 0;
    aantalgoed = 0;
    aantalfout = 0;
}

void RekenTafelLayer::recordAnswer(bool goed) const {
    const Som* som = huidigeSomOfNull();
    if (som == nullptr) {
        return;
    }
    PracticeAnswer answer;
    answer.level = startLevel();
    answer.exercise = huidigesom + 1;
    // An exercise whose own operation is 0 takes the one of the level, kept in soort by
    // maakSommen.
    answer.operation = som->getSoort() != 0 ? som->getSoort() : soort;
    answer.practice = PracticeRound::isPlaying(RekenApp::currentStatus());
    answer.first = som->getEerste();
    answer.second = som->getTweede();
    answer.correctResult = som->getJuisteUitkomst();
    answer.givenAnswer = som->getGegevenUitkomst();
    answer.right = goed;
    answer.seconds = somtijd;
    answer.keypad = metKeyboard;
    PracticeHistory::getInstance().recordAnswer(answer);
}

void RekenTafelLayer::recordExit() const {
    LevelExit exit;
    exit.level = startLevel();
    // With index 3 on screen, exercises 0 to 2 have been answered, so the index is also the count.
    exit.answered = huidigesom;
    PracticeHistory::getInstance().recordExit(exit);
}
