/*
 * Builds the title screen and leads from it to the level selection. The pieces are added to one
 * colour layer, stacked by z-order: background 0, game service buttons 5, title 10, particles 11,
 * palm 50 and start button 100. Only a failure of the base layer or the service menu makes init
 * fail; another piece that cannot be made is left out and the screen still works. The buttons call
 * back into this layer, which hands on to the game services or swaps the scene.
 */
#include "game/RekenIntro.h"

#include <cstring>
#include <string>

#include "engine/action/EaseBounceOut.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/SkewTo.h"
#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/TextureCache.h"
#include "game/GameServiceIds.h"
#include "game/GameServices.h"
#include "game/PelmoraUtils.h"
#include "game/RekenApp.h"
#include "game/RekenSelectLevel.h"
#include "game/ScreenImages.h"

using engine::log;

namespace {
// Replaces the preset's pool of 10, for this screen only.
constexpr int STREAM_PARTICLES = 70;
} // namespace

engine::Scene* RekenIntro::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    // When the layer cannot be made, the caller still gets a scene, but an empty one.
    if (RekenIntro* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

RekenIntro* RekenIntro::create() {
    return engine::createAutoreleased<RekenIntro>();
}

RekenIntro::~RekenIntro() {
    log("Dealloc");
}

bool RekenIntro::init() {
    // Comes before anything that can fail, so reaching this point is enough for the achievement.
    GameServices::current().unlockAchievement(ACHIEVEMENT_TITLE_SCREEN);
    if (!initWithColor({10, 10, 10, 255})) {
        return false;
    }
    if (!addGameServiceMenu()) {
        return false;
    }
    addTitle();
    addBackground();
    addStartButton();
    engine::AudioEngine::getInstance().playBackgroundMusic("tafels3.mp3", true);
    addParticleStream();
    addPalmTree();
    // Decoded while the title shows, so that the first level starts as fast as the others; not
    // before its first frame is drawn, which needs every core it can get.
    engine::TextureCache::getInstance().prefetchAfterFrame(ScreenImages::afterTitle(
        RekenApp::taalStringFor(RekenApp::shared()->getCurrentLanguageCode())));
    return true;
}

bool RekenIntro::addGameServiceMenu() {
    struct Item {
        const char* normal;
        const char* pressed;
        // A member pointer lets one loop build all the buttons; the handlers share the sender
        // parameter, though none of them uses it.
        void (RekenIntro::*callback)(engine::Ref*);
        engine::Vec2 position;
    };
    const Item items[] = {
        {"androidsignin.png",
         "androidsignin_zwart.png",
         &RekenIntro::gameServicesSignIn,
         {190, 450}},
        {"androidleaderboard.png",
         "androidleaderboard_zwart.png",
         &RekenIntro::androidLeaderBoard,
         {290, 450}},
        {"androidachievement.png",
         "androidachievement_zwart.png",
         &RekenIntro::androidAchievement,
         {240, 450}},
    };
    engine::Menu* menu = engine::Menu::create();
    if (menu == nullptr) {
        return false;
    }
    for (const Item& item : items) {
        // Copied out of the item, because the table is gone by the time a button is tapped.
        auto callback = item.callback;
        engine::ImageMenuItem* button = engine::ImageMenuItem::create(
            item.normal, item.pressed,
            [this, callback](engine::Ref* sender) { (this->*callback)(sender); });
        // A button whose images fail is skipped, and the rest of the row keeps its places.
        if (button != nullptr) {
            button->setPosition(item.position);
            menu->addChild(button);
        }
    }
    // With the menu at the origin, the item positions above are also positions in the layer.
    menu->setPosition(0, 0);
    addChild(menu, 5);
    return true;
}

void RekenIntro::addTitle() {
    const char* suffix = RekenApp::shared()->getTaalString();
    // English is the default, so an unexpected suffix still names an image.
    std::string image = "titel_en.png";
    if (std::strncmp(suffix, "_nl", 3) == 0) {
        image = "titel_nl.png";
    } else if (std::strncmp(suffix, "_es", 3) == 0) {
        image = "titel_es.png";
    }
    engine::Sprite* title = engine::Sprite::create(image);
    if (title == nullptr) {
        return;
    }
    // Starts left of the 320-wide screen at the final height, so the move to x = 160 is purely
    // sideways.
    title->setPosition(-160, 400);
    addChild(title, 10);
    // Two actions at the same time: the drop-in and the endless pulse.
    title->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(0.5f, {160, 400})));
    // Grows to 1.05 in 1 s and shrinks back in 3.3 s, a cycle of 4.3 s. It changes only the scale,
    // so it does not disturb the move.
    title->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(1.0f, 1.05f), engine::ScaleTo::create(3.3f, 1.0f)})));
}

void RekenIntro::addBackground() {
    if (engine::Sprite* background = engine::Sprite::create("backeiland.png")) {
        background->setPosition(0, 0);
        // Anchored at its lower left corner, so that the picture fills the screen from the origin
        // instead of being centred on it.
        background->setAnchorPoint({0, 0});
        background->setScale(1.0f);
        addChild(background, 0);
    }
}

void RekenIntro::addStartButton() {
    engine::ImageMenuItem* start =
        engine::ImageMenuItem::create("startselectlevel.png", "startselectlevel_zwart.png",
                                      [this](engine::Ref* sender) { menuStartCallback(sender); });
    engine::Menu* menu = engine::Menu::create();
    // Tested together before either is used: without its menu the button could not be tapped, and
    // without the button the menu would be empty.
    if (start == nullptr || menu == nullptr) {
        return;
    }
    // Relative to the menu, whose own position is added to it.
    start->setPosition(-320, 96);
    menu->addChild(start);
    // While it still slides in, as a tap could reach it.
    for (const char* enter : {engine::KeyEvent::RETURN, engine::KeyEvent::KEYPAD_ENTER}) {
        menu->bindKey(enter, start);
    }
    menu->setPosition(START_MENU_POSITION);
    addChild(menu, 100);
    // The target is a place in the layer, but the button moves in its menu's coordinates, so the
    // menu's position is taken off. Moving the menu therefore leaves the button's final place
    // unchanged.
    start->runAction(
        engine::MoveTo::create(0.5f, {START_BUTTON_POSITION.x - START_MENU_POSITION.x,
                                      START_BUTTON_POSITION.y - START_MENU_POSITION.y}));
}

void RekenIntro::addParticleStream() {
    // A copy, as the shared preset is constant. The emission rate is set to keep the pool full, so
    // it needs no change for the larger pool.
    engine::ParticleSystemDef def = PelmoraUtils::INTRO_BACK;
    def.totalParticles = STREAM_PARTICLES;
    engine::ParticleSystem* stream = engine::ParticleSystem::create(def);
    if (stream == nullptr) {
        return;
    }
    addChild(stream, 11);
}

void RekenIntro::addPalmTree() {
    engine::Sprite* palm = engine::Sprite::create("palmboom.png");
    if (palm == nullptr) {
        return;
    }
    palm->setPosition(160, 150);
    // Anchored at the middle of its foot, so the trunk stays planted while the crown sways.
    palm->setAnchorPoint({0.5f, 0});
    addChild(palm, 50);
    // Skews to 5 in 4 s and to -10 in the next 4 s, for ever. The first swing starts upright;
    // later ones start from -10, so the tree leans further to one side.
    palm->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::SkewTo::create(4, 5, 0), engine::SkewTo::create(4, -10, 0)})));
}

// This handler and the next two only log and pass the tap on; what appears is up to the game
// services in use.
void RekenIntro::gameServicesSignIn(engine::Ref*) {
    log("NativeUtils::signIn() aangeroepen -- ");
    GameServices::current().signIn();
}

void RekenIntro::androidLeaderBoard(engine::Ref*) {
    log("NativeUtils::showLeaderboards() aangeroepen -- ");
    GameServices::current().showLeaderboards();
}

void RekenIntro::androidAchievement(engine::Ref*) {
    log("NativeUtils::showAchievements() aangeroepen -- ");
    GameServices::current().showAchievements();
}

void RekenIntro::menuStartCallback(engine::Ref*) {
    // The services are called before the scene is replaced, while this layer is still the one on
    // show.
    GameServices::current().signInFromStart();
    GameServices::current().unlockAchievement(ACHIEVEMENT_FIRST_START);
    // The level selection is built here, at the tap, and then faded in through black over half a
    // second.
    engine::SceneManager::getInstance().replaceScene(
        engine::TransitionFade::create(0.5f, RekenSelectLevel::scene(), {0, 0, 0}));
    log("Fade klaar");
}
