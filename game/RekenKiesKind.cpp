/*
 * Builds a screen with one button per name and reports the name that was picked. The names and the
 * callback travel from scene through create to init, which stores the callback and then lays out
 * the background, the heading and the buttons. A button holds its own copy of its name and passes
 * it to choose, which calls the callback at most once in the life of the layer. What happens after
 * the choice is left to that callback; nothing here changes the scene.
 */
#include "game/RekenKiesKind.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "game/RekenApp.h"

namespace {

// Design units: the buttons fill the space under the heading, at most this far apart.
constexpr float HEADING_Y = 430;
constexpr float TOP_BUTTON_Y = 365;
// The spacing is worked out so that the last button does not come below this height, however long
// the list is.
constexpr float LOWEST_BUTTON_Y = 40;
constexpr float BUTTON_SPACING = 66;
// The wooden tile stretched to a plank that holds a name of 16 letters.
constexpr float BUTTON_SCALE_X = 2.7f;
constexpr float BUTTON_SCALE_Y = 0.6f;

// Multiplied into the wooden plank: strong colours stay clear on its brown.
constexpr engine::Color3B COLOURS[] = {
    {255, 110, 100}, {120, 230, 110}, {255, 235, 90},  {140, 200, 255},
    {230, 140, 255}, {90, 240, 230},  {255, 150, 210}, {255, 255, 255},
};

} // namespace

engine::Scene* RekenKiesKind::scene(const std::vector<std::string>& names, Chosen chosen) {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    if (RekenKiesKind* layer = create(names, std::move(chosen))) {
        scene->addChild(layer);
    }
    // When the layer cannot be made the caller still gets a scene, but an empty one; only a failed
    // scene gives null.
    return scene;
}

RekenKiesKind* RekenKiesKind::create(const std::vector<std::string>& names, Chosen chosen) {
    return engine::createAutoreleased<RekenKiesKind>(names, std::move(chosen));
}

bool RekenKiesKind::init(const std::vector<std::string>& names, Chosen chosen) {
    if (!Layer::init()) {
        return false;
    }
    onChosen = std::move(chosen);
    addBackground();
    addHeading();
    addButtons(names);
    engine::AudioEngine::getInstance().playBackgroundMusic("tafels3.mp3", true);
    return true;
}

std::string RekenKiesKind::headingFor(const std::string& languageCode) {
    const char* language = RekenApp::taalStringFor(languageCode);
    // Compared by content, since taalStringFor returns a C string and == would compare addresses.
    if (std::strcmp(language, "_nl") == 0) {
        return "Wie speelt er?";
    }
    if (std::strcmp(language, "_es") == 0) {
        // UTF-8 bytes written as escapes. A hex escape runs on for as long as hex digits follow;
        // the Q and the n after these are not hex digits, so they end them.
        return "\xC2\xBFQui\xC3\xA9n juega?";
    }
    return "Who is playing?";
}

// The colours repeat after the eighth: index 8 gives the same colour as index 0. The count comes
// from the table itself, so it may grow freely.
engine::Color3B RekenKiesKind::colourOf(std::size_t index) {
    return COLOURS[index % (sizeof(COLOURS) / sizeof(COLOURS[0]))];
}

void RekenKiesKind::addBackground() {
    if (engine::Sprite* background = engine::Sprite::create("backeiland.png")) {
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        addChild(background, 0);
    }
}

void RekenKiesKind::addHeading() {
    RekenApp* app = RekenApp::shared();
    const std::string heading = headingFor(app != nullptr ? app->getCurrentLanguageCode() : "");
    if (engine::BitmapFontLabel* label = engine::BitmapFontLabel::create(heading, "ravie70.fnt")) {
        label->setPosition(160, HEADING_Y);
        label->setScale(0.6f);
        addChild(label, 10, TAG_HEADING);
    }
}

void RekenKiesKind::addButtons(const std::vector<std::string>& names) {
    engine::Menu* menu = engine::Menu::create();
    if (menu == nullptr) {
        return;
    }
    // Counts the gaps between buttons. Taking at least 2 names keeps an empty list from wrapping
    // below zero and a single name from dividing by zero. With 5 names 325 / 4 = 81.25 is cut to
    // 66; with 11 names 325 / 10 = 32.5 is used, the last button lands at 40, and height and text
    // shrink to about 0.49.
    const float count = static_cast<float>(std::max<std::size_t>(names.size(), 2) - 1);
    const float spacing = std::min(BUTTON_SPACING, (TOP_BUTTON_Y - LOWEST_BUTTON_Y) / count);
    const float shrink = std::min(1.0f, spacing / BUTTON_SPACING);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A copy for the lambda to capture: the caller's list may be gone by the time the button
        // is tapped.
        const std::string name = names[i];
        engine::ImageMenuItem* button =
            engine::ImageMenuItem::create("levelschild.png", "levelschildzwart.png",
                                          [this, name](engine::Ref*) { choose(name); });
        if (button == nullptr) {
            continue;
        }
        const engine::Vec2 at{160, TOP_BUTTON_Y - spacing * static_cast<float>(i)};
        button->setPosition(at);
        button->setScaleX(BUTTON_SCALE_X);
        button->setScaleY(BUTTON_SCALE_Y * shrink);
        button->setColor(colourOf(i));
        menu->addChild(button);
        // The name over its button, outside the menu so that it does not take taps itself.
        if (engine::BitmapFontLabel* label = engine::BitmapFontLabel::create(name, "ravie35.fnt")) {
            label->setPosition(at);
            label->setScale(shrink);
            addChild(label, 20);
        }
    }
    menu->bindFocusKeys(engine::KeyEvent::UP, engine::KeyEvent::DOWN);
    menu->bindPressFocusedKey(engine::KeyEvent::RETURN);
    menu->bindPressFocusedKey(engine::KeyEvent::KEYPAD_ENTER);
    // With the menu at the origin, a button and its label can share the same position although
    // they have different parents.
    menu->setPosition(0, 0);
    addChild(menu, 10, TAG_MENU);
}

void RekenKiesKind::choose(const std::string& name) {
    // A second tap while the game changes over must not start it twice.
    if (chosenOnce) {
        return;
    }
    // Set before the callback runs, so that a call to choose from within it is turned away too.
    chosenOnce = true;
    engine::log("RekenKiesKind: %s plays", name.c_str());
    if (onChosen) {
        onChosen(name);
    }
}
