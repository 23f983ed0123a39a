#pragma once

// Shared by the title-screen, level-selection and headless-host tests: a scripted random source,
// and finders for scene nodes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/AudioEngine.h"
#include "game/GameServiceIds.h"
#include "game/Random.h"
#include "game/RekenIntro.h"
#include "game/RekenSelectLevel.h"

// Replaces the game's random source with a list of values while it exists, counting the draws;
// past the end of the list it gives 0.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> draws) : values(std::move(draws)) {
        Random::setSource([this] { return used < values.size() ? values[used++] : (used++, 0u); });
    }
    ~ScriptedRandom() { Random::resetSource(); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::size_t draws() const { return used; }

private:
    std::vector<std::uint32_t> values;
    std::size_t used = 0;
};

namespace menutest {

inline bool hasType(const engine::Node* node, const char* type) {
    return node != nullptr && std::strcmp(node->getTypeName(), type) == 0;
}

// The direct children of a node that the predicate accepts, in the order they were added.
inline std::vector<engine::Node*>
childrenWhere(const engine::Node* parent, const std::function<bool(const engine::Node*)>& accept) {
    std::vector<engine::Node*> out;
    if (parent != nullptr) {
        for (engine::Node* child : parent->getChildren()) {
            if (accept(child)) {
                out.push_back(child);
            }
        }
    }
    return out;
}

inline std::string imageOf(const engine::Node* node) {
    if (const auto* item = dynamic_cast<const engine::ImageMenuItem*>(node)) {
        return item->getNormalImageName();
    }
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        return sprite->getImageName();
    }
    return {};
}

inline std::string textOf(const engine::Node* node) {
    const auto* label = dynamic_cast<const engine::BitmapFontLabel*>(node);
    return label != nullptr ? label->getString() : std::string();
}

// Plain sprites (not menu items or other subclasses) among the children showing this image.
inline std::vector<engine::Node*> spritesWithImage(const engine::Node* parent,
                                                   const std::string& image) {
    return childrenWhere(
        parent, [&](const engine::Node* n) { return hasType(n, "Sprite") && imageOf(n) == image; });
}

// Depth-first: the first node under root (root included) showing this image, or nullptr.
inline engine::Node* findImage(engine::Node* root, const std::string& image) {
    if (root == nullptr || imageOf(root) == image) {
        return root;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findImage(child, image)) {
            return found;
        }
    }
    return nullptr;
}

inline std::vector<engine::Node*> childrenOfType(const engine::Node* parent, const char* type) {
    return childrenWhere(parent, [&](const engine::Node* n) { return hasType(n, type); });
}

// The fade that waits to take over or is running now, or nullptr.
inline engine::TransitionFade* currentFade() {
    const engine::SceneManager& manager = engine::SceneManager::getInstance();
    if (auto* waiting = dynamic_cast<engine::TransitionFade*>(manager.getPendingScene())) {
        return waiting;
    }
    return dynamic_cast<engine::TransitionFade*>(manager.getRunningScene());
}

// The layer of the given type inside the scene the current fade leads to, or nullptr.
inline engine::Node* incomingLayer(const char* type) {
    engine::TransitionFade* fade = currentFade();
    if (fade == nullptr || fade->getInScene() == nullptr) {
        return nullptr;
    }
    const std::vector<engine::Node*> layers = childrenOfType(fade->getInScene(), type);
    return layers.empty() ? nullptr : layers.front();
}

inline std::vector<std::string> effectsPlayed() {
    std::vector<std::string> out;
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().events()) {
        if (event.kind == engine::AudioEvent::Kind::PlayEffect) {
            out.push_back(event.name);
        }
    }
    return out;
}

inline std::vector<std::string> musicStarted() {
    std::vector<std::string> out;
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().events()) {
        if (event.kind == engine::AudioEvent::Kind::PlayMusic) {
            out.push_back(event.name + (event.loop ? " (loop)" : " (once)"));
        }
    }
    return out;
}

} // namespace menutest

// The game launched with recording game services.
class MenuFixture : public GameFixture {
protected:
    static constexpr engine::Vec2 START_BUTTON = RekenIntro::START_BUTTON_POSITION;
    static constexpr engine::Vec2 MENU_BUTTON = RekenSelectLevel::MENU_BUTTON_POSITION;

    // Game-service calls recorded since the last clearServiceCalls().
    std::vector<std::string> serviceCalls() const { return *gameServiceCalls; }
    void clearServiceCalls() { gameServiceCalls->clear(); }
    // Index of the first captured log line at or after from that contains text (or, with
    // whole, is text), or -1.
    int logIndex(const std::string& text, std::size_t from = 0, bool whole = false) const {
        for (std::size_t i = from; i < logLines().size(); ++i) {
            const std::string& line = logLines()[i];
            if (whole ? line == text : line.find(text) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // From the title screen: waits for the start button to slide in, presses it and waits for the
    // fade to end.
    void openLevelSelectionFromTitle() {
        advanceSeconds(0.5f);
        tap(START_BUTTON);
        settle();
        ASSERT_NE(layer("RekenSelectLevel"), nullptr);
    }
};
