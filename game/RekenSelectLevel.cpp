/*
 * Builds the level selection and turns touches into page changes or the start of a level. init
 * reads the player's progress, lets maakSprites make the tiles of all levels, and then steps to
 * the opening page. Tiles are not made again per page: passed pages wait left of the screen, pages
 * ahead wait on the right, and vanPaginaNaarPagina slides them in and out while huidigePagina
 * follows. A touch goes through geefTegelIndex, which yields an arrow, a tile or nothing, and ends
 * in a page step or in doLevel.
 */
#include "game/RekenSelectLevel.h"

#include <string>

#include "engine/action/DelayTime.h"
#include "engine/action/EaseElasticIn.h"
#include "engine/action/EaseElasticOut.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/BitmapFontLabel.h"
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
#include "game/LevelCatalogue.h"
#include "game/PelmoraUtils.h"
#include "game/Random.h"
#include "game/RekenApp.h"
#include "game/RekenIntro.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"

using engine::log;

namespace {

constexpr int LEVELS = LevelCatalogue::LEVEL_COUNT;
constexpr int TILES_PER_PAGE = LevelCatalogue::TILES_PER_PAGE;
constexpr int PAGES = LevelCatalogue::PAGE_COUNT;
constexpr int MAX_STARS = LEVELS * Status::kMaxStars;
const engine::Vec2 OFF_RIGHT{480, 240};
const engine::Vec2 OFF_LEFT{-160, 240};

// The level selection is only ever made once the progress store exists: init refuses
// without one, so the rest may use it as it is.
Status* status() {
    return RekenApp::currentStatus();
}

engine::BitmapFontLabel* centredLabel(const char* font, int placeholderLength) {
    return engine::BitmapFontLabel::create(std::string(static_cast<size_t>(placeholderLength), '.'),
                                           font, 0, engine::TextAlignment::Center);
}

// A move that springs elastically, with its own start and target.
engine::Action* elasticIn(engine::Vec2 to, float period) {
    return engine::EaseElasticIn::create(engine::MoveTo::create(0.5f, to), period);
}

// Takes a share in the new array before giving up the old one, so an array kept alive only by the
// old one survives the swap. The same array again changes nothing; a null array just empties the
// field.
void replaceArray(engine::Array*& field, engine::Array* array) {
    if (field == array) {
        return;
    }
    if (array != nullptr) {
        array->retain();
    }
    engine::safeRelease(field);
    field = array;
}

} // namespace

engine::Scene* RekenSelectLevel::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    if (RekenSelectLevel* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

RekenSelectLevel* RekenSelectLevel::create() {
    return engine::createAutoreleased<RekenSelectLevel>();
}

RekenSelectLevel::~RekenSelectLevel() {
    engine::safeRelease(levelsArray);
    engine::safeRelease(pageArray);
    engine::safeRelease(controlsArray);
}

void RekenSelectLevel::setLevelsArray(engine::Array* array) {
    replaceArray(levelsArray, array);
}
void RekenSelectLevel::setPageArray(engine::Array* array) {
    replaceArray(pageArray, array);
}
void RekenSelectLevel::setControlsArray(engine::Array* array) {
    replaceArray(controlsArray, array);
}

// Index 0 is level 1. Callers must test for null, since there is no array when it could not be
// made.
engine::Sprite* RekenSelectLevel::tile(int index) const {
    return levelsArray != nullptr ? static_cast<engine::Sprite*>(
                                        levelsArray->objectAtIndex(static_cast<size_t>(index)))
                                  : nullptr;
}

// Index 0 is the arrow to the previous page and index 1 the one to the next, in the order in which
// maakSprites adds them.
engine::Sprite* RekenSelectLevel::control(int index) const {
    return controlsArray != nullptr ? static_cast<engine::Sprite*>(
                                          controlsArray->objectAtIndex(static_cast<size_t>(index)))
                                    : nullptr;
}

bool RekenSelectLevel::init() {
    if (!Layer::init()) {
        return false;
    }
    // Three rows from the top down, each from left to right: tile index 4 lands in the middle at
    // 160, 250. The y axis points up.
    const engine::Vec2 slots[TILES_PER_PAGE] = {{60, 350}, {160, 350}, {260, 350},
                                                {60, 250}, {160, 250}, {260, 250},
                                                {60, 150}, {160, 150}, {260, 150}};
    for (int i = 0; i < TILES_PER_PAGE; ++i) {
        tegelPosities[i] = slots[i];
    }
    // Has to come before maakSprites and addTotals, which use status() without a test.
    if (status() == nullptr) {
        log("RekenSelectLevel: no progress store, no levels to show");
        return false;
    }
    // Must be known before maakSprites, which compares each level with it to choose an open or a
    // locked tile.
    unlockLevel = status()->getUnlockLevel();
    log("UnlockLevel in selectlevel %d", unlockLevel);

    if (engine::TouchListener* listener = engine::TouchListener::create()) {
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
        addTouchListener(listener);
    }
    if (engine::KeyListener* listener = engine::KeyListener::create()) {
        listener->setSwallowKeys(true);
        listener->onKeyDown = [this](const engine::KeyEvent& key) { return keys.keyDown(key); };
        addKeyListener(listener);
    }

    // The tiles, arrows and dots have to exist before the page steps below, which move and repaint
    // them.
    maakSprites();
    huidigePagina = 0;
    // Opens on the page of the level after the last one chosen, stepping there page by page.
    int page = status()->getStartLevel() / TILES_PER_PAGE + 1;
    // Start level 9 gives 9 / 9 + 1 = 2, the page with level 10. Start level 90 gives 11, one past
    // the end, so it is brought back to page 10.
    if (page == PAGES + 1) {
        page = PAGES;
    }
    if (page >= 1 && page <= PAGES) {
        // A step needs its from page to be the current one, so page 3 is reached as 0 to 1, 1 to
        // 2, 2 to 3. Stepping also sends the passed pages to the left, where a later step back
        // expects them. Each step stops the moves of the page it leaves, so the passed pages do
        // not first slide into view.
        for (int p = 1; p <= page; ++p) {
            vanPaginaNaarPagina(p - 1, p);
        }
    }

    if (engine::Sprite* background = engine::Sprite::create("levelback.png")) {
        background->setPosition(160, 240);
        background->setScale(1.0f);
        addChild(background, 0);
    }
    const char* suffix = RekenApp::shared()->getTaalString();
    const char* titleImage = "titel_en.png";
    if (std::string(suffix).compare(0, 3, "_nl") == 0) {
        titleImage = "titel_nl.png";
    } else if (std::string(suffix).compare(0, 3, "_es") == 0) {
        titleImage = "titel_es.png";
    }
    if (engine::Sprite* title = engine::Sprite::create(titleImage)) {
        title->setPosition(190, 440);
        addChild(title, 5);
    }
    engine::ImageMenuItem* menuButton = engine::ImageMenuItem::create(
        "menu.png", "menu_zwart.png", [this](engine::Ref* sender) { doMenu(sender); });
    engine::Menu* menu = engine::Menu::create();
    if (menuButton != nullptr && menu != nullptr) {
        menuButton->setScale(0.5f);
        menuButton->setPosition(MENU_BUTTON_POSITION);
        menu->addChild(menuButton);
        menu->bindKey(engine::KeyEvent::ESCAPE, menuButton);
        menu->setPosition(0, 0);
        addChild(menu, 100);
    }
    if (engine::Sprite* star = engine::Sprite::create("ster50.png")) {
        star->setPosition(110, 90);
        addChild(star, 1);
    }
    addTotals();
    addBackgroundParticles();
    engine::AudioEngine::getInstance().playBackgroundMusic("tafels3.mp3", true);
    return true;
}

// Both labels are found again by tag, so a further call renews the texts instead of stacking new
// labels on the old.
void RekenSelectLevel::addTotals() {
    if (getChildByTag(TAG_STARS_TOTAL) == nullptr) {
        if (engine::BitmapFontLabel* stars = centredLabel("ravie70.fnt", 10)) {
            stars->setPosition(180, 90);
            stars->setScale(0.5f);
            addChild(stars, 200, TAG_STARS_TOTAL);
        }
    }
    if (auto* stars = dynamic_cast<engine::BitmapFontLabel*>(getChildByTag(TAG_STARS_TOTAL))) {
        stars->setString(PelmoraUtils::formatString("%d/%d", status()->getTotalStars(), MAX_STARS));
    }
    if (getChildByTag(TAG_POINTS_TOTAL) == nullptr) {
        if (engine::BitmapFontLabel* points = centredLabel("ravie70.fnt", 10)) {
            points->setPosition(160, 67);
            points->setScale(0.5f);
            addChild(points, 500, TAG_POINTS_TOTAL);
        }
    }
    if (auto* points = dynamic_cast<engine::BitmapFontLabel*>(getChildByTag(TAG_POINTS_TOTAL))) {
        points->setString(PelmoraUtils::formatString("Total: %d", status()->getTotalPoints()));
    }
}

void RekenSelectLevel::addBackgroundParticles() {
    engine::ParticleSystem* particles =
        engine::ParticleSystem::create(PelmoraUtils::SELECT_LEVEL_BACK);
    if (particles == nullptr) {
        return;
    }
    backgroundParticles = particles;
    addChild(particles, 1);
}

void RekenSelectLevel::maakSprites() {
    engine::Array* levels = engine::Array::create(LEVELS);
    setLevelsArray(levels);
    for (int i = 0; i < LEVELS && levels != nullptr; ++i) {
        // With unlockLevel 5, indices 0 to 4 become open tiles and index 5, which is level 6, is
        // the first locked one.
        const int kind = i + 1 > unlockLevel ? KIND_LOCKED : KIND_UNLOCKED;
        engine::Sprite* levelTile = maakLevelSprite(i + 1, kind);
        if (levelTile == nullptr) {
            // Keep indices aligned with level numbers even when an image is missing.
            levelTile = engine::createAutoreleased<engine::Sprite>();
        }
        if (levelTile != nullptr) {
            // A new tile starts on the right, as part of a page still ahead; the page steps in
            // init bring the opening nine into view.
            levelTile->setPosition(OFF_RIGHT);
            addChild(levelTile, 100);
            levels->addObject(levelTile);
        }
    }
    engine::Array* controls = engine::Array::create(2);
    setControlsArray(controls);
    const struct {
        const char* image;
        engine::Vec2 position;
    } arrows[] = {{"vorigepagina.png", PREVIOUS_PAGE_POSITION},
                  {"volgendepagina.png", NEXT_PAGE_POSITION}};
    for (const auto& arrow : arrows) {
        if (controls == nullptr) {
            break; // nothing could hold the arrows
        }
        if (engine::Sprite* sprite = engine::Sprite::create(arrow.image)) {
            sprite->setPosition(arrow.position);
            addChild(sprite, 600);
            controls->addObject(sprite);
        }
    }
    engine::Array* pages = engine::Array::create(PAGES);
    setPageArray(pages);
    for (int j = 0; j < PAGES && pages != nullptr; ++j) {
        if (engine::Sprite* dot = engine::Sprite::create("paginazwart.png")) {
            dot->setPosition(110.0f + 15.0f * static_cast<float>(j), 410);
            dot->setScale(1.0f);
            addChild(dot, 100);
            pages->addObject(dot);
        }
    }
}

// The star images become children of the tile, so they slide along with it and their positions are
// relative to it.
void RekenSelectLevel::addStar(engine::Sprite* levelTile, engine::Vec2 position, bool lit) {
    if (!lit) {
        if (engine::Sprite* empty = engine::Sprite::create("sterleeg50.png")) {
            empty->setPosition(position);
            levelTile->addChild(empty, 10);
        }
        return;
    }
    if (engine::Sprite* glow = engine::Sprite::create("sterglow50.png")) {
        glow->setPosition(position);
        levelTile->addChild(glow, 10);
        // A remainder of 7 gives 0.5 + 0.7 = 1.2 s for each half of the pulse. The random period
        // keeps the stars from all pulsing in step.
        const float period = 0.5f + static_cast<float>(Random::next() % 10) / 10.0f;
        glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(period, 1.2f), engine::ScaleTo::create(period, 0.8f)})));
    }
    if (engine::Sprite* star = engine::Sprite::create("ster50.png")) {
        star->setPosition(position);
        levelTile->addChild(star, 10);
    }
}

// Puts everything that belongs to a level on its tile as children. A locked level gets no number
// or score, only three empty stars with a lock at a higher z over them. The result is null when
// the tile image is missing, and maakSprites then puts an empty sprite in its place.
engine::Sprite* RekenSelectLevel::maakLevelSprite(int level, int kind) {
    engine::Sprite* levelTile =
        engine::Sprite::create(kind == KIND_UNLOCKED ? "levelschild.png" : "levelschildzwart.png");
    if (levelTile == nullptr) {
        return nullptr;
    }
    if (kind != KIND_LOCKED) {
        if (engine::BitmapFontLabel* number = centredLabel("ravie70.fnt", 3)) {
            number->setString(PelmoraUtils::formatString("%d", level));
            number->setPosition(50, 75);
            number->setScale(0.7f);
            levelTile->addChild(number, 200);
        }
    }
    const int stars = status()->getAantalStarsLevel(level);
    const engine::Vec2 starPlaces[] = {{25, 57}, {50, 53}, {75, 57}};
    // Two stars earned light places 0 and 1 and leave place 2 empty. A locked tile stays unlit
    // whatever the store says.
    for (int k = 0; k < 3; ++k) {
        addStar(levelTile, starPlaces[k], stars >= k + 1 && kind == KIND_UNLOCKED);
    }
    if (kind == KIND_LOCKED) {
        if (engine::Sprite* lock = engine::Sprite::create("lock150.png")) {
            lock->setPosition(50, 50);
            levelTile->addChild(lock, 15);
        }
    } else if (engine::BitmapFontLabel* score = centredLabel("ravie35.fnt", 37)) {
        score->setString(PelmoraUtils::formatString(
            "%lld", static_cast<long long>(status()->getHighScoreLevel(level))));
        score->setPosition(50, 25);
        score->setScale(1.2f);
        levelTile->addChild(score, 200);
    }
    return levelTile;
}

// Page 2 covers indices 9 to 17, and index 13 goes to slot 13 % 9 = 4, the middle one.
void RekenSelectLevel::pageIn(int page) {
    for (int i = (page - 1) * TILES_PER_PAGE; i < page * TILES_PER_PAGE; ++i) {
        if (engine::Sprite* levelTile = tile(i)) {
            // A move still under way would go on pulling the tile to its old target.
            levelTile->stopAllActions();
            // The wait of 0.6 s is longer than the 0.5 s a leaving page needs, so the two pages do
            // not cross on screen.
            levelTile->runAction(engine::Sequence::create({
                engine::DelayTime::create(0.6f),
                engine::EaseElasticOut::create(
                    engine::MoveTo::create(0.5f, tegelPosities[i % TILES_PER_PAGE]), 0.4f),
            }));
        }
    }
}

void RekenSelectLevel::pageOut(int page, engine::Vec2 to) {
    for (int i = (page - 1) * TILES_PER_PAGE; i < page * TILES_PER_PAGE; ++i) {
        if (engine::Sprite* levelTile = tile(i)) {
            levelTile->stopAllActions();
            levelTile->runAction(elasticIn(to, 0.4f));
        }
    }
}

// Moves one page per call, however far apart from and to are. Apart from the opening step from 0
// to 1, from must be the current page, or nothing changes. The opening step has no page to send
// away, so its tiles come in without the delay of pageIn.
void RekenSelectLevel::vanPaginaNaarPagina(int from, int to) {
    if (from == 0 && to == 1) {
        for (int i = 0; i < TILES_PER_PAGE; ++i) {
            if (engine::Sprite* levelTile = tile(i)) {
                levelTile->stopAllActions();
                levelTile->runAction(elasticIn(tegelPosities[i], 0.4f));
            }
        }
        huidigePagina = 1;
        showVolgendeVorige();
    } else if (from < to) {
        if (from != huidigePagina) {
            return;
        }
        // pageOut needs the old page number and pageIn the new one, so the counter changes between
        // them.
        pageOut(huidigePagina, OFF_LEFT);
        ++huidigePagina;
        pageIn(huidigePagina);
        showVolgendeVorige();
    } else if (to < from) {
        if (from != huidigePagina) {
            log("Kan niet van is atijd de huidige pagina als het goed is");
            return;
        }
        pageOut(huidigePagina, OFF_RIGHT);
        --huidigePagina;
        pageIn(huidigePagina);
        showVolgendeVorige();
    }
}

void RekenSelectLevel::showVolgendeVorige() {
    for (int j = 0; j < PAGES && pageArray != nullptr; ++j) {
        auto* dot = static_cast<engine::Sprite*>(pageArray->objectAtIndex(static_cast<size_t>(j)));
        // The new sprite only serves to load the image; the dot stays the same node and takes over
        // its texture.
        engine::Sprite* image =
            engine::Sprite::create(huidigePagina == j + 1 ? "pagina.png" : "paginazwart.png");
        if (dot != nullptr && image != nullptr) {
            dot->setTexture(image->getTexture());
        }
    }
    // On the last page the next arrow moves to x 400, off the screen, and on the first page the
    // previous arrow goes to x -80. They are moved rather than removed, so control() keeps finding
    // them at the same index.
    if (engine::Sprite* next = control(1)) {
        next->stopAllActions();
        next->runAction(elasticIn(
            huidigePagina == PAGES ? engine::Vec2{400, 240} : engine::Vec2{320, 240}, 0.3f));
    }
    if (engine::Sprite* previous = control(0)) {
        previous->stopAllActions();
        previous->runAction(
            elasticIn(huidigePagina == 1 ? engine::Vec2{-80, 240} : engine::Vec2{0, 240}, 0.3f));
    }
}

// Arrows are tested before tiles because they are drawn above them, at z 600 against 100. The
// boxes are taken where the sprites are now, so tiles parked outside the screen are out of reach
// of a touch. The result is -1 when nothing was hit.
int RekenSelectLevel::geefTegelIndex(engine::Vec2 point) const {
    if (engine::Sprite* previous = control(0);
        previous != nullptr && previous->getBoundingBox().containsPoint(point)) {
        return INDEX_PREVIOUS;
    }
    if (engine::Sprite* next = control(1);
        next != nullptr && next->getBoundingBox().containsPoint(point)) {
        return INDEX_NEXT;
    }
    for (int i = LEVELS - 1; i >= 0; --i) {
        if (engine::Sprite* levelTile = tile(i);
            levelTile != nullptr && levelTile->getBoundingBox().containsPoint(point)) {
            return i;
        }
    }
    return -1;
}

bool RekenSelectLevel::onTouchBegan(engine::Touch* touch) {
    log("Touch ");
    const int index = geefTegelIndex(touch->getLocation());
    if (index == -1) {
        return true;
    }
    engine::AudioEngine::getInstance().playEffect("tik.wav", false, 1.0f, 0.0f, 1.0f);
    if (index == INDEX_PREVIOUS) {
        if (huidigePagina != 1) {
            vanPaginaNaarPagina(huidigePagina, huidigePagina - 1);
        }
    } else if (index == INDEX_NEXT) {
        // Page 9 gives 81, below 90, so there is a next page; page 10 gives 90 and the step is
        // refused.
        if (huidigePagina * TILES_PER_PAGE < LEVELS) {
            vanPaginaNaarPagina(huidigePagina, huidigePagina + 1);
        }
    } else {
        log("GekozenTegel %d", index + 1);
        doLevel(index + 1);
    }
    return true;
}

// A touch on a locked tile ends here: level 6 is refused while the store unlocks up to 5. The
// store is asked afresh instead of relying on the unlockLevel read in init.
void RekenSelectLevel::doLevel(int level) {
    if (status() == nullptr || status()->getUnlockLevel() < level) {
        return;
    }
    // The play layer reads the start level while RekenTafelLayer::scene() builds it, so storing it
    // after that call would give the exercises of the level chosen before.
    status()->setStartLevel(level);
    GameServices::current().submitScore(LEADERBOARD_LEVEL, level);
    engine::SceneManager::getInstance().replaceScene(
        engine::TransitionFade::create(0.5f, RekenTafelLayer::scene(), {0, 0, 0}));
}

void RekenSelectLevel::doMenu(engine::Ref*) {
    engine::SceneManager::getInstance().replaceScene(
        engine::TransitionFade::create(0.5f, RekenIntro::scene(), {0, 0, 0}));
}
