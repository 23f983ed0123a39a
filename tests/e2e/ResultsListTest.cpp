/*
 * Plays a level, opens the list of its exercises and checks what the rows say, how the list
 * scrolls and where its button leads. SetUp launches the game in English; finishLevel answers ten
 * exercises and waits for the list, while other tests leave the level early by its exit button.
 * shownRow reads the texts and the mark on screen and expectedRow works them out from the exercise
 * itself, so the two can be compared row by row. The list has to be open before table or shownRow
 * is called, since both go through results().
 */
#include "PlayHelpers.h"

#include <algorithm>
#include <functional>

#include "engine/core/KeyDispatcher.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
#include "engine/scene/TransitionFade.h"

namespace {

// Taken from the layer itself, so the taps follow the button if its resting place moves.
constexpr engine::Vec2 SELECT_LEVEL_BUTTON = RekenResult::SELECT_LEVEL_BUTTON_POSITION;

class ResultsListTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        launch("en");
    }

    // Plays level 1 with wrong answers at the given exercises and continues to the list.
    void finishLevel(std::initializer_list<int> wrongAt) {
        startLevel(1);
        for (int i = 0; i < 10; ++i) {
            // Exercises count from 0, so {1, 4} gets the second and the fifth wrong, and an empty
            // list gets all ten right.
            answer(std::find(wrongAt.begin(), wrongAt.end(), i) == wrongAt.end());
        }
        tap(CONTINUE_BUTTON);
        settle();
        // GoogleTest allows a fatal assertion only in a function returning void, so callers fetch
        // the list through results() and table() afterwards.
        ASSERT_NE(results(), nullptr);
    }
    engine::TableView* table() const {
        return dynamic_cast<engine::TableView*>(results()->getChildByTag(RekenResult::TAG_TABLE));
    }
    // Takes the first child of the first menu that has children. The result is null when there is
    // no such menu or when that child is not an image item.
    static const engine::ImageMenuItem* selectLevelButton(const engine::Node* list) {
        for (engine::Node* child : list->getChildren()) {
            if (dynamic_cast<engine::Menu*>(child) != nullptr && !child->getChildren().empty()) {
                return dynamic_cast<engine::ImageMenuItem*>(child->getChildren().front());
            }
        }
        return nullptr;
    }

    // What a shown row says: exercise, given answer and mark.
    struct Row {
        std::string exercise;
        std::string answer;
        std::string mark;
        bool operator==(const Row&) const = default;
    };
    Row shownRow(ssize_t index) const {
        const engine::TableViewCell* cell = table()->cellAtIndex(index);
        if (cell == nullptr) {
            // A row outside the view has no cell; this text makes the comparison fail readably
            // instead of following a null pointer.
            return {"<not shown>", "", ""};
        }
        auto* mark = dynamic_cast<engine::Sprite*>(cell->getChildByTag(RekenResult::TAG_MARK));
        return {textByTag(cell, RekenResult::TAG_EXERCISE),
                textByTag(cell, RekenResult::TAG_ANSWER),
                mark != nullptr ? mark->getImageName() : "<no mark>"};
    }
    // Fits answered exercises only: std::to_string always gives a number, while an unanswered row
    // shows an empty answer.
    static Row expectedRow(const Som* som) {
        const bool right = som->getGegevenUitkomst() == som->getJuisteUitkomst();
        return {som->uitkomstString, std::to_string(som->getGegevenUitkomst()),
                right ? "goed.png" : "fout.png"};
    }
    // Moves up in steps of 20 and then exactly to toY: 100 to 400 gives moves at 100, 120 and so
    // on to 380, then 400. fromY must lie below toY for the steps to happen; a finger going up
    // brings later rows into view.
    void dragList(float fromY, float toY) {
        touchDown({160, fromY});
        for (float y = fromY; y < toY; y += 20) {
            touchMove({160, y});
        }
        touchMove({160, toY});
        touchUp({160, toY});
    }
};

// Ten rows of 62 make 620 in a view of 380, which leaves 240 to scroll. At the top the view holds
// rows 0 to 5 (372 points) and the upper 8 points of row 6; at the end it holds rows 4 to 9 whole.
TEST_F(ResultsListTest, TenRowsScrollInTheViewFirstAtTheTop) {
    finishLevel({1, 4});
    engine::TableView* list = table();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(engine::AudioEngine::getInstance().currentMusic(), "tafels3.mp3");
    EXPECT_EQ(list->numberOfCells(), 10);
    EXPECT_EQ(list->getViewSize(), (engine::Size{320, 380}));
    EXPECT_EQ(list->getPosition(), (engine::Vec2{0, 60}));
    EXPECT_EQ(list->getContainer()->getContentSize().height, 620.0f);
    EXPECT_EQ(results()->tableCellSizeForIndex(list, 3), (engine::Size{320, 62}));
    ASSERT_NE(list->cellAtIndex(0), nullptr);
    // {0, 62} is the upper left corner of a cell, and the view's top edge lies at 60 + 380 = 440.
    EXPECT_EQ(list->cellAtIndex(0)->convertToWorldSpace({0, 62}), (engine::Vec2{0, 440}))
        << "row 0 at the top";
    EXPECT_EQ(list->cellAtIndex(9), nullptr) << "the last rows lie below the view";
    const engine::RefVector<Som>& sommen = results()->getSommen();
    for (ssize_t i = 0; i <= 6; ++i) {
        EXPECT_EQ(shownRow(i), expectedRow(sommen.at(static_cast<std::size_t>(i)))) << "row " << i;
    }
    // Literal marks tie the rows to the answers finishLevel gave, without relying on expectedRow.
    EXPECT_EQ(shownRow(1).mark, "fout.png");
    EXPECT_EQ(shownRow(0).mark, "goed.png");

    // A drag of 300 is more than the 240 there is to scroll, so the list has to stop at its end.
    dragList(100, 400);
    EXPECT_EQ(list->cellAtIndex(0), nullptr);
    ASSERT_NE(list->cellAtIndex(9), nullptr);
    EXPECT_EQ(list->cellAtIndex(9)->convertToWorldSpace({0, 0}), (engine::Vec2{0, 60}))
        << "scrolled to the end";
    for (ssize_t i = 4; i <= 9; ++i) {
        EXPECT_EQ(shownRow(i), expectedRow(sommen.at(static_cast<std::size_t>(i))))
            << "reused row " << i;
    }
    EXPECT_EQ(shownRow(4).mark, "fout.png");
}

// A child on the keyboard or with a mouse reaches rows 7 to 10 as a drag does, and no further.
TEST_F(ResultsListTest, TheWheelAndTheKeysScrollTheListToItsLastRowsAndNoFurther) {
    finishLevel({});
    auto key = [](const char* name) {
        const bool taken = engine::KeyDispatcher::getInstance().keyDown(name);
        // The key is released after each press, so that no press is left held when the next one
        // comes.
        engine::KeyDispatcher::getInstance().keyUp(name);
        return taken;
    };
    auto wheel = [](float notches) {
        return engine::ScrollDispatcher::getInstance().scroll(notches);
    };
    // Each way starts with the list at the top and must bring it back there, because the next one
    // goes on with the same list. At the end of the list, further has to return false.
    const struct {
        const char* how;
        std::function<bool()> toEnd;
        std::function<bool()> further;
        std::function<bool()> toTop;
    } ways[] = {
        {"Down, a row at a time",
         [&] {
             // Three rows make 186 and a fourth would make 248, so the last press can only move
             // the 54 that are left.
             for (int i = 0; i < 4; ++i) {
                 key("Down");
             }
             return true;
         },
         [&] { return key("Down"); }, [&] { return key("PageUp"); }},
        {"Page Down", [&] { return key("PageDown"); }, [&] { return key("PageDown"); },
         [&] {
             // Four presses cover the 240 back to the top; the fifth must be refused, which makes
             // this function return true.
             for (int i = 0; i < 4; ++i) {
                 key("Up");
             }
             return !key("Up");
         }},
        {"the wheel", [&] { return wheel(6); }, [&] { return wheel(1); },
         [&] { return wheel(-10); }},
    };
    const engine::RefVector<Som>& sommen = results()->getSommen();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(way.toEnd());
        ASSERT_NE(table()->cellAtIndex(9), nullptr);
        EXPECT_EQ(table()->cellAtIndex(9)->convertToWorldSpace({0, 0}), (engine::Vec2{0, 60}))
            << "the last row at the bottom of the view";
        for (ssize_t i = 6; i <= 9; ++i) {
            EXPECT_EQ(shownRow(i), expectedRow(sommen.at(static_cast<std::size_t>(i)))) << i;
        }
        EXPECT_FALSE(way.further()) << "held at the end";
        EXPECT_EQ(table()->cellAtIndex(9)->convertToWorldSpace({0, 0}), (engine::Vec2{0, 60}));
        EXPECT_TRUE(way.toTop());
        ASSERT_NE(table()->cellAtIndex(0), nullptr);
        EXPECT_EQ(table()->cellAtIndex(0)->convertToWorldSpace({0, 62}), (engine::Vec2{0, 440}))
            << "back at the top, and no further";
        EXPECT_EQ(engine::SceneManager::getInstance().getPendingScene(), nullptr)
            << "scrolling leaves the list where it is";
    }
}

TEST_F(ResultsListTest, ButtonSlidesInAndLeadsToTheLevelSelection) {
    startLevel(1);
    tap(EXIT_BUTTON);
    // The list is examined while its fade is still pending, because the button slides during the
    // fade and has arrived after 0.5 s.
    auto* fade = dynamic_cast<engine::TransitionFade*>(
        engine::SceneManager::getInstance().getPendingScene());
    ASSERT_NE(fade, nullptr);
    ASSERT_FALSE(fade->getInScene()->getChildren().empty());
    const engine::Node* made = fade->getInScene()->getChildren().front();
    ASSERT_STREQ(made->getTypeName(), "RekenResult");
    const engine::ImageMenuItem* button = selectLevelButton(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalImageName(), "startselectlevel.png");
    EXPECT_EQ(button->getPressedImageName(), "startselectlevel_zwart.png");
    EXPECT_FLOAT_EQ(button->getScale(), 0.5f);
    EXPECT_EQ(button->getPosition(), (engine::Vec2{-320, 0})) << "off screen at first";
    advance(15);
    // Half way from -320 to 290 is -15, and half way from 0 to 450 is 225.
    EXPECT_NEAR(button->getPosition().x, -15, 0.01);
    EXPECT_NEAR(button->getPosition().y, 225, 0.01) << "a plain move, half way after 0.25 s";
    advance(15);
    EXPECT_EQ(button->getPosition(), SELECT_LEVEL_BUTTON);
    settle();
    // Empties the log so that the line looked for below can only come from this tap.
    clearLog();
    tap(SELECT_LEVEL_BUTTON);
    EXPECT_TRUE(logged("Fade klaar"));
    settle();
    EXPECT_NE(layer("RekenSelectLevel"), nullptr);
}

TEST_F(ResultsListTest, TouchingARowChangesNothing) {
    finishLevel({0});
    const Row before = shownRow(2);
    clearLog();
    // Row 2 spans y 316 down to 254, and 440 - 155 = 285 is its middle.
    tap({160, 440 - 62 * 2.5f});
    EXPECT_TRUE(logged("cell touched at index: 2"));
    EXPECT_EQ(shownRow(2), before);
    EXPECT_EQ(shownRow(0).mark, "fout.png");
    EXPECT_EQ(engine::SceneManager::getInstance().getPendingScene(), nullptr);
    EXPECT_NE(results(), nullptr);
}

TEST_F(ResultsListTest, EmptyListStillLeadsToTheLevelSelection) {
    startLevel(0);
    tap(EXIT_BUTTON);
    settle();
    ASSERT_NE(results(), nullptr);
    EXPECT_EQ(table()->numberOfCells(), 0);
    EXPECT_EQ(table()->cellAtIndex(0), nullptr);
    // Thirty frames are the 0.5 s of the slide, so the button stands in its place when it is
    // tapped.
    advance(30);
    tap(SELECT_LEVEL_BUTTON);
    settle();
    EXPECT_NE(layer("RekenSelectLevel"), nullptr);
}

// Leaving a level early: the exercises never answered show no answer and the wrong mark.
TEST_F(ResultsListTest, UnansweredRowsShowNoAnswerAndTheWrongMark) {
    startLevel(1);
    answerMany(3);
    tap(EXIT_BUTTON);
    settle();
    ASSERT_NE(results(), nullptr);
    const engine::RefVector<Som>& sommen = results()->getSommen();
    for (ssize_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shownRow(i), expectedRow(sommen.at(static_cast<std::size_t>(i))))
            << "answered row " << i;
        EXPECT_EQ(shownRow(i).mark, "goed.png");
    }
    // Row 6 is the last one with a cell before scrolling. The expected row is written out because
    // expectedRow would put a number where nothing is shown.
    for (ssize_t i = 3; i <= 6; ++i) {
        EXPECT_EQ(shownRow(i),
                  (Row{sommen.at(static_cast<std::size_t>(i))->uitkomstString, "", "fout.png"}))
            << "unanswered row " << i;
    }
}

} // namespace
