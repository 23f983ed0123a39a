#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
} // namespace engine

// "Who is playing?": the first screen of a device with several children, one large button per
// child in a colour of its own. Tapping a button, or moving the focus to it with the arrow keys
// and pressing Enter, says which child was chosen.
class RekenKiesKind : public engine::Layer {
public:
    using Chosen = std::function<void(const std::string& name)>;

    static constexpr int TAG_HEADING = 1;
    static constexpr int TAG_MENU = 2;

    static engine::Scene* scene(const std::vector<std::string>& names, Chosen chosen);
    static RekenKiesKind* create(const std::vector<std::string>& names, Chosen chosen);
    using engine::Layer::init;
    bool init(const std::vector<std::string>& names, Chosen chosen);
    const char* getTypeName() const override { return "RekenKiesKind"; }

    // The heading in a language (a code such as "nl-BE"), by the game's language rule.
    static std::string headingFor(const std::string& languageCode);
    // The colour of the button of the child at an index.
    static engine::Color3B colourOf(std::size_t index);

private:
    void addBackground();
    void addHeading();
    void addButtons(const std::vector<std::string>& names);
    void choose(const std::string& name);

    Chosen onChosen;
    bool chosenOnce = false;
};
