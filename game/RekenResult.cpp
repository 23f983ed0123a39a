/*
 * Lists the exercises of a finished level in a scrolling table, with the answer given and a mark
 * for right or wrong. The layer is both the data source and the delegate of its table, which asks
 * it for the number, size and content of the rows. init builds the table while the list is still
 * empty; setSommen then stores the exercises and makes the table ask again. Rows are recycled, and
 * their parts are found by tag, so newRow and tableCellAtIndex must agree on the tags. The button
 * and the keys bound to it fade to the level selection.
 */
#include "game/RekenResult.h"

#include <string>

#include "engine/action/MoveTo.h"
#include "engine/base/Log.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/AudioEngine.h"
#include "game/PelmoraUtils.h"
#include "game/RekenSelectLevel.h"

using engine::log;

namespace {

constexpr float ROW_WIDTH = 320;
constexpr float ROW_HEIGHT = 62;
constexpr int PLACEHOLDER_LENGTH = 57;
constexpr int ROW_TEXT_Z = 200;
// The value a Som reports when no answer was given. It has to stay outside the answers a player
// can give, or a real answer would be shown as a blank.
constexpr int NOT_ANSWERED = -10000;

// The dots are only a filler: tableCellAtIndex puts the real text in when the row gets its
// exercise.
engine::BitmapFontLabel* addRowLabel(engine::Node* cell, const char* font, engine::Vec2 anchor,
                                     engine::Vec2 position, int tag) {
    engine::BitmapFontLabel* label =
        engine::BitmapFontLabel::create(std::string(PLACEHOLDER_LENGTH, '.'), font);
    if (label != nullptr) {
        label->setAnchorPoint(anchor);
        label->setPosition(position);
        cell->addChild(label, ROW_TEXT_Z, tag);
    }
    return label;
}

// Builds the fixed parts of a row once, for reuse with different exercises. The exercise starts 10
// units from the left edge; the answer is anchored at its right side at 310, so longer numbers
// grow to the left and keep 10 units free in the 320 wide row. A part that cannot be made is left
// out, which is why the tags are looked up with null checks later.
engine::TableViewCell* newRow() {
    engine::TableViewCell* cell = engine::TableViewCell::create();
    if (cell == nullptr) {
        return nullptr;
    }
    if (engine::Sprite* background = engine::Sprite::create("resultback.png")) {
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        cell->addChild(background, 0);
    }
    addRowLabel(cell, "ravie35.fnt", {0, 0}, {10, 25}, RekenResult::TAG_EXERCISE);
    addRowLabel(cell, "ravie70.fnt", {1, 0}, {310, 10}, RekenResult::TAG_ANSWER);
    if (engine::Sprite* mark = engine::Sprite::create("goed.png")) {
        mark->setAnchorPoint({0, 0});
        mark->setPosition(160, 0);
        cell->addChild(mark, ROW_TEXT_Z, RekenResult::TAG_MARK);
    }
    return cell;
}

} // namespace

RekenResult::RekenResult() {
    log("Constructor RekenResult");
}

RekenResult::~RekenResult() {
    log("Dealloc");
}

RekenResult* RekenResult::create() {
    return engine::createAutoreleased<RekenResult>();
}

bool RekenResult::init() {
    if (!Layer::init()) {
        return false;
    }
    engine::AudioEngine::getInstance().playBackgroundMusic("tafels3.mp3", true);
    if (engine::TableView* table = engine::TableView::create(this, {ROW_WIDTH, 380})) {
        table->setDirection(engine::TableView::Direction::Vertical);
        table->setPosition(0, 60);
        table->setDelegate(this);
        table->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
        addChild(table, 10, TAG_TABLE);
        // Comes after the delegate and the fill order are set, so that the first layout already
        // uses them.
        table->reloadData();
    }
    engine::ImageMenuItem* button =
        engine::ImageMenuItem::create("startselectlevel.png", "startselectlevel_zwart.png",
                                      [this](engine::Ref* sender) { menuStartCallback(sender); });
    engine::Menu* menu = engine::Menu::create();
    if (button != nullptr && menu != nullptr) {
        button->setScale(0.5f);
        // Starts outside the left edge and slides to its resting place in half a second.
        button->setPosition(-320, 0);
        menu->addChild(button);
        // Its one button leads back to the level selection, as the way back does.
        for (const char* way :
             {engine::KeyEvent::RETURN, engine::KeyEvent::KEYPAD_ENTER, engine::KeyEvent::ESCAPE}) {
            menu->bindKey(way, button);
        }
        menu->setPosition(SELECT_LEVEL_MENU_POSITION);
        addChild(menu, 100);
        button->runAction(engine::MoveTo::create(0.5f, SELECT_LEVEL_BUTTON_POSITION));
    }
    if (engine::KeyListener* keys = engine::KeyListener::create()) {
        keys->setSwallowKeys(true);
        keys->onKeyDown = [this](const engine::KeyEvent& key) { return scrollWithKey(key); };
        addKeyListener(keys);
    }
    return true;
}

// Up and Down a row, Page Up and Page Down a page: what a drag over the list does.
bool RekenResult::scrollWithKey(const engine::KeyEvent& key) {
    auto* table = dynamic_cast<engine::TableView*>(getChildByTag(TAG_TABLE));
    // False leaves the key unclaimed, here and for keys that do not scroll.
    if (table == nullptr || !table->isVisible()) {
        return false;
    }
    if (key.is(engine::KeyEvent::UP) || key.is(engine::KeyEvent::DOWN)) {
        return table->scrollByRows(key.is(engine::KeyEvent::DOWN) ? 1 : -1);
    }
    if (key.is(engine::KeyEvent::PAGE_UP) || key.is(engine::KeyEvent::PAGE_DOWN)) {
        return table->scrollByPages(key.is(engine::KeyEvent::PAGE_DOWN) ? 1 : -1);
    }
    return false;
}

void RekenResult::setSommen(engine::RefVector<Som> lijst) {
    // Must be stored before the reload, since reloading asks this layer for the count and the
    // rows. A caller may set a new list at a later time in the same way.
    sommen = lijst;
    if (auto* table = dynamic_cast<engine::TableView*>(getChildByTag(TAG_TABLE))) {
        table->reloadData();
    }
}

void RekenResult::menuStartCallback(engine::Ref*) {
    engine::SceneManager::getInstance().replaceScene(
        engine::TransitionFade::create(0.5f, RekenSelectLevel::scene(), {0, 0, 0}));
    log("Fade klaar");
}

void RekenResult::scrollViewDidScroll(engine::TableView*) {}

void RekenResult::scrollViewDidZoom(engine::TableView*) {}

void RekenResult::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    // Tapping a row only writes to the log; -1 stands for a missing cell.
    log("cell touched at index: %i", cell != nullptr ? static_cast<int>(cell->getIdx()) : -1);
}

// The index is ignored because the rows are all alike. At 62 units each, six whole rows (372) fit
// in the table's height of 380.
engine::Size RekenResult::tableCellSizeForIndex(engine::TableView*, ssize_t) {
    return {ROW_WIDTH, ROW_HEIGHT};
}

ssize_t RekenResult::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(sommen.size());
}

// Fills a recycled row, or a new one when none is free. A recycled row still carries the texts and
// the mark of the exercise it showed before, so the answer is written even when it is blank, and
// the picture is chosen anew for right as well as wrong.
engine::TableViewCell* RekenResult::tableCellAtIndex(engine::TableView* table, ssize_t index) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = newRow();
        if (cell == nullptr) {
            return nullptr;
        }
    }
    auto* exercise = dynamic_cast<engine::BitmapFontLabel*>(cell->getChildByTag(TAG_EXERCISE));
    auto* answer = dynamic_cast<engine::BitmapFontLabel*>(cell->getChildByTag(TAG_ANSWER));
    auto* mark = dynamic_cast<engine::Sprite*>(cell->getChildByTag(TAG_MARK));
    // The sign is tested before the cast, because -1 as a size_t would become a huge index.
    Som* som = index >= 0 ? sommen.at(static_cast<std::size_t>(index)) : nullptr;
    if (exercise == nullptr || som == nullptr) {
        return cell;
    }
    exercise->setString(som->uitkomstString);
    const int given = som->getGegevenUitkomst();
    // An exercise left without an answer (the level was left early) shows no answer.
    if (answer != nullptr) {
        answer->setString(given == NOT_ANSWERED ? std::string()
                                                : PelmoraUtils::formatString("%d", given));
    }
    if (mark != nullptr) {
        // An exercise without an answer counts as wrong. If 42 is right, a given 42 shows
        // goed.png, while 41 or no answer shows fout.png.
        const bool right = given != NOT_ANSWERED && som->getJuisteUitkomst() == given;
        // This sprite is never added to the row; it serves only to load the picture, whose texture
        // the existing mark takes over while keeping its place and tag.
        if (engine::Sprite* image = engine::Sprite::create(right ? "goed.png" : "fout.png")) {
            mark->setTexture(image->getTexture());
        }
    }
    return cell;
}
