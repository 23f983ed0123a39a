#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Node.h"
#include "engine/services/AudioEngine.h"
#include "game/KeyboardDelegate.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenResult.h"
#include "game/RekenScoreLayer.h"
#include "game/RekenTafelLayer.h"
#include "game/Som.h"

// The play screen's layers and the ways a child answers, on top of the game fixture.
class PlayFixture : public GameFixture {
protected:
    static constexpr const engine::Vec2* CHOICE_BUTTONS = RekenTafelLayer::CHOICE_POSITIONS;
    static constexpr engine::Vec2 EXIT_BUTTON = RekenTafelLayer::EXIT_BUTTON_POSITION;
    static constexpr engine::Vec2 CONTINUE_BUTTON = RekenTafelLayer::CONTINUE_BUTTON_POSITION;

    RekenTafelLayer* play() const {
        return dynamic_cast<RekenTafelLayer*>(layer("RekenTafelLayer"));
    }
    RekenKeyLayer* keypad() const { return dynamic_cast<RekenKeyLayer*>(layer("RekenKeyLayer")); }
    RekenScoreLayer* scoreDisplay() const {
        return dynamic_cast<RekenScoreLayer*>(layer("RekenScoreLayer"));
    }
    RekenResult* results() const { return dynamic_cast<RekenResult*>(layer("RekenResult")); }
    // The play layer's exit button (the red cross), found by its image.
    static const engine::ImageMenuItem* exitButton(const engine::Node* play) {
        for (engine::Node* child : play->getChildren()) {
            if (dynamic_cast<engine::Menu*>(child) == nullptr) {
                continue;
            }
            for (engine::Node* item : child->getChildren()) {
                auto* image = dynamic_cast<engine::ImageMenuItem*>(item);
                if (image != nullptr && image->getNormalImageName() == "exit1.png") {
                    return image;
                }
            }
        }
        return nullptr;
    }
    Som* shownSom() const {
        return play()->getSommen().at(static_cast<std::size_t>(play()->getHuidigesom()));
    }

    // Where a key of the keypad stands while the keypad is shown (index 10 is OK, 11 cancel).
    static engine::Vec2 keyPoint(int index) {
        if (index == RekenKeyLayer::KEY_CANCEL) {
            return {110, 70};
        }
        if (index == RekenKeyLayer::KEY_OK) {
            return {210, 70};
        }
        if (index == 0) {
            return {160, 70};
        }
        return {110.0f + 50.0f * static_cast<float>((index - 1) % 3),
                220.0f - 50.0f * static_cast<float>((index - 1) / 3)};
    }

    // A finger that goes down and up between two frames: no time passes.
    void press(engine::Vec2 point) {
        touchDown(point);
        touchUp(point);
    }
    void pressKey(int index) { press(keyPoint(index)); }
    void pressKeys(const std::vector<int>& keys) {
        for (int key : keys) {
            pressKey(key);
        }
    }
    void typeNumber(int number) {
        for (char digit : std::to_string(number)) {
            pressKey(digit - '0');
        }
    }

    // Runs frames until the keypad has stopped sliding (it is then at rest at (0, 0)).
    void waitForKeypad() {
        for (int i = 0; i < 120 && keypad()->getNumberOfRunningActions() > 0; ++i) {
            advance(1);
        }
    }

    // Answers the exercise on screen at once, right or wrong, the way the level asks for it.
    void answer(bool right, bool waitForSlide = true) {
        Som* som = shownSom();
        ASSERT_NE(som, nullptr);
        const int correct = som->getJuisteUitkomst();
        if (play()->isMetKeyboard()) {
            if (waitForSlide) {
                waitForKeypad();
            }
            typeNumber(right ? correct : correct + 1);
            pressKey(RekenKeyLayer::KEY_OK);
            return;
        }
        const int choices[3] = {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
        for (int i = 0; i < 3; ++i) {
            if ((choices[i] == correct) == right) {
                press(CHOICE_BUTTONS[i]);
                return;
            }
        }
        FAIL() << "no " << (right ? "right" : "wrong") << " choice offered";
    }
    void answerMany(int count, bool right = true) {
        for (int i = 0; i < count; ++i) {
            answer(right);
        }
    }

    // Exact steps of the engine's clock, for spans where sixtieths would drift.
    void tick(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) {
            engine::SceneManager::getInstance().tick(dt);
        }
    }

    static std::string textOf(const engine::Node* node) {
        auto* label = dynamic_cast<const engine::BitmapFontLabel*>(node);
        return label != nullptr ? label->getString() : std::string("<no label>");
    }
    static std::string textByTag(const engine::Node* parent, int tag) {
        return textOf(parent->getChildByTag(tag));
    }
    // The first child of a type standing at a place (and z, when given).
    template <class T>
    static T* childAt(const engine::Node* parent, engine::Vec2 position, int z = -100000) {
        for (engine::Node* child : parent->getChildren()) {
            auto* typed = dynamic_cast<T*>(child);
            if (typed != nullptr && child->getPosition() == position &&
                (z == -100000 || child->getLocalZOrder() == z)) {
                return typed;
            }
        }
        return nullptr;
    }
    template <class T> static int countChildren(const engine::Node* parent) {
        int count = 0;
        for (engine::Node* child : parent->getChildren()) {
            count += dynamic_cast<T*>(child) != nullptr ? 1 : 0;
        }
        return count;
    }

    static int countAudio(engine::AudioEvent::Kind kind, const std::string& name) {
        int count = 0;
        for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().events()) {
            count += event.kind == kind && event.name == name ? 1 : 0;
        }
        return count;
    }
    bool settingOnDiskExists(const std::string& key) const {
        for (const auto& [k, v] : settingsOnDisk()) {
            if (k == key) {
                return true;
            }
        }
        return false;
    }
};

// Records what the keypad hands over.
class RecordingDelegate : public KeyboardDelegate {
public:
    void setGetal(int getal) override { received.push_back(getal); }
    std::vector<int> received;
};
