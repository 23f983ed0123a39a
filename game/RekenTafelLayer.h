#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "game/KeyboardDelegate.h"
#include "game/Som.h"

namespace engine {
class Menu;
class Ref;
class Scene;
} // namespace engine

class RekenKeyLayer;
class RekenScoreLayer;

// The play layer: runs one level from its first exercise to its last.
class RekenTafelLayer : public engine::Layer, public KeyboardDelegate {
public:
    static engine::Scene* scene();
    static RekenTafelLayer* create();
    bool init() override;
    RekenTafelLayer();
    ~RekenTafelLayer() override;
    const char* getTypeName() const override { return "RekenTafelLayer"; }

    // What hosts, bots and tests find on the play screen.
    static constexpr int TAG_TIMER = 2000;
    static constexpr int TAG_PROGRESS = 2001;
    static constexpr int TAG_QUESTION = 2002;
    static constexpr int TAG_FIRST_CHOICE = 2003; // the answer labels, top to bottom
    static constexpr int CHOICE_COUNT = 3;
    static constexpr engine::Vec2 CHOICE_POSITIONS[CHOICE_COUNT] = {
        {160, 240}, {160, 192}, {160, 144}};
    // Right, under the timer and above the question: clear of the score bar, the level banner
    // and the resting keypad. At this scale it is still wider than a fingertip (44 points).
    static constexpr engine::Vec2 EXIT_BUTTON_POSITION{288, 383};
    static constexpr float EXIT_BUTTON_SCALE = 0.85f;
    // The completion overlay's button that goes on to the results.
    static constexpr engine::Vec2 CONTINUE_BUTTON_POSITION{160, 240};

    virtual int getHuidigesom() const { return huidigesom; }
    virtual void setHuidigesom(int value) { huidigesom = value; }
    virtual int getAantalgoed() const { return aantalgoed; }
    virtual void setAantalgoed(int value) { aantalgoed = value; }
    virtual int getAantalfout() const { return aantalfout; }
    virtual void setAantalfout(int value) { aantalfout = value; }
    void setGetal(int getal) override;

    void setRekenScoreLayer(RekenScoreLayer* layer) { rekenScoreLayer = layer; }
    void setRekenKeyLayer(RekenKeyLayer* layer) { rekenKeyLayer = layer; }
    RekenKeyLayer* getRekenKeyLayer() const { return rekenKeyLayer; }

    // The start level's exercises and answer mode, as the level catalogue has them.
    void maakSommen();
    void toonHuidigeSom();
    void gekozen(int keuze);
    void uitkomst1Callback(engine::Ref* sender);
    void uitkomst2Callback(engine::Ref* sender);
    void uitkomst3Callback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);
    void updateGame(float dt);
    void onEnter() override;

    // Level completion.
    void klaar();
    void eindeScene(engine::Ref* sender);

    const engine::RefVector<Som>& getSommen() const { return sommen; }
    bool isMetKeyboard() const { return metKeyboard; }
    float getSomtijd() const { return somtijd; }
    // True once the level is over (completed or left): answers are no longer taken.
    bool isAfgelopen() const { return afgelopen; }

private:
    engine::Node* labelWithTag(int tag, const char* font, engine::Vec2 position, float scale);
    bool maakAntwoordKnoppen();
    void maakExitKnop();
    void scoorEnGaVerder(bool goed);
    Som* huidigeSomOfNull() const;
    void toonOverlay();
    int beoordeel(std::int64_t score) const;
    // The practice history's record of the exercise being answered, and of leaving early.
    void recordAnswer(bool goed) const;
    void recordExit() const;
    int startLevel() const;

    bool metKeyboard = false;
    int soort = 0;
    int huidigesom = 0;
    int aantalgoed = 0;
    int aantalfout = 0;
    float somtijd = 0;
    bool afgelopen = false;
    bool naarResultaten = false;
    engine::RefVector<Som> sommen;
    RekenScoreLayer* rekenScoreLayer = nullptr;
    RekenKeyLayer* rekenKeyLayer = nullptr;
    // The answer buttons' menu (a child), on a level that has them.
    engine::Menu* antwoordMenu = nullptr;
};
