/*
 * Checks the level catalogue against a second copy of its table, kept here by hand. The fixture
 * plays a level by putting its number in the progress store and letting the play layer make its
 * exercises, which are then held against the row for that level. The plain tests ask the catalogue
 * itself for its rows, facts, names and keys. A change to the catalogue therefore has to be made
 * in both tables, or these tests fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefVector.h"
#include "game/LevelCatalogue.h"
#include "game/RekenApp.h"
#include "game/RekenSelectLevel.h"
#include "game/RekenTafelLayer.h"
#include "game/Som.h"
#include "game/Status.h"

namespace {

// An application whose progress store is a plain one of the test's, so no
// launch is needed.
class CatalogueApp : public RekenApp {
public:
    Status* getStatus() override { return status; }
    Status* status = nullptr;
};

// One row of the table, for the levels eersteLevel … laatsteLevel. All bounds are inclusive for
// the operands and the right result; for the wrong choices uitkomstMax itself is excluded.
// gehusseld tells whether the questions come in a drawn order.
struct Rij {
    int eersteLevel, laatsteLevel;
    char teken;
    int eersteVan, eersteTot, tweedeVan, tweedeTot, uitkomstMin, uitkomstMax;
    bool gehusseld;
};

// The catalogue as the game designer gave it, written out again on its own.
const Rij kVerwacht[] = {
    {1, 2, '+', 1, 5, 1, 5, 1, 5, true},         {3, 4, '+', 1, 8, 1, 8, 1, 9, true},
    {5, 6, '+', 10, 10, 1, 10, 11, 20, true},    {7, 8, '+', 10, 19, 1, 9, 11, 20, true},
    {9, 12, '+', 1, 19, 1, 19, 2, 19, true},     {13, 14, '-', 2, 9, 1, 8, 1, 8, true},
    {15, 16, '-', 12, 19, 1, 8, 11, 18, true},   {17, 18, '-', 12, 19, 12, 18, 1, 9, true},
    {19, 20, '-', 12, 19, 1, 18, 1, 9, true},    {21, 22, 'x', 1, 10, 1, 1, 1, 10, false},
    {23, 24, 'x', 1, 10, 1, 1, 1, 10, true},     {25, 26, 'x', 1, 10, 2, 2, 1, 20, false},
    {27, 28, 'x', 1, 10, 2, 2, 1, 20, true},     {29, 30, 'x', 1, 10, 3, 3, 3, 30, false},
    {31, 32, 'x', 1, 10, 3, 3, 3, 30, true},     {33, 34, 'x', 1, 10, 4, 4, 4, 40, false},
    {35, 36, 'x', 1, 10, 4, 4, 4, 48, true},     {37, 38, 'x', 1, 10, 5, 5, 5, 55, false},
    {39, 40, 'x', 1, 10, 5, 5, 5, 55, true},     {41, 42, 'x', 1, 10, 6, 6, 6, 66, false},
    {43, 44, 'x', 1, 10, 6, 6, 6, 66, true},     {45, 46, 'x', 1, 10, 7, 7, 5, 77, false},
    {47, 48, 'x', 1, 10, 7, 7, 7, 77, true},     {49, 50, 'x', 1, 10, 8, 8, 8, 88, false},
    {51, 52, 'x', 1, 10, 8, 8, 8, 88, true},     {53, 54, 'x', 1, 10, 9, 9, 9, 99, false},
    {55, 56, 'x', 1, 10, 9, 9, 9, 99, true},     {57, 58, 'x', 1, 10, 10, 10, 10, 100, false},
    {59, 60, 'x', 1, 10, 10, 10, 10, 100, true}, {61, 62, 'x', 1, 10, 11, 11, 8, 110, false},
    {63, 64, 'x', 1, 10, 11, 11, 10, 110, true}, {65, 66, ':', 1, 10, 1, 1, 1, 10, true},
    {67, 68, ':', 1, 10, 1, 1, 1, 10, true},     {69, 70, ':', 2, 20, 2, 2, 1, 10, false},
    {71, 72, ':', 2, 20, 2, 2, 1, 10, true},     {73, 74, ':', 3, 30, 3, 3, 1, 10, false},
    {75, 76, ':', 3, 30, 3, 3, 1, 10, true},     {77, 78, ':', 4, 40, 4, 4, 1, 10, false},
    {79, 80, ':', 4, 40, 4, 4, 1, 10, true},     {81, 82, ':', 5, 50, 5, 5, 1, 10, true},
    {83, 84, ':', 6, 60, 6, 6, 1, 10, true},     {85, 86, ':', 7, 70, 7, 7, 1, 10, true},
    {87, 88, ':', 8, 80, 8, 8, 1, 10, true},     {89, 90, ':', 9, 90, 9, 9, 1, 10, true},
};

// A level without a row is recorded as a failure, and the first row is returned so that the caller
// still has a valid reference.
const Rij& rijVan(int level) {
    for (const Rij& rij : kVerwacht) {
        if (level >= rij.eersteLevel && level <= rij.laatsteLevel) {
            return rij;
        }
    }
    ADD_FAILURE() << "no expected row for level " << level;
    return kVerwacht[0];
}

// Division drops the remainder, so callers test e % t themselves.
int uitkomstVan(char teken, int e, int t) {
    switch (teken) {
    case '+':
        return e + t;
    case '-':
        return e - t;
    case 'x':
        return e * t;
    default:
        return e / t;
    }
}

int operatie(char teken) {
    switch (teken) {
    case '+':
        return LevelCatalogue::Addition;
    case '-':
        return LevelCatalogue::Subtraction;
    case 'x':
        return LevelCatalogue::Multiplication;
    default:
        return LevelCatalogue::Division;
    }
}

// The exact text the game shows, spaces included, since the tests compare it with somString.
std::string vraag(int e, char teken, int t) {
    return std::to_string(e) + " " + teken + " " + std::to_string(t) + " = ?";
}

// The ten questions of an unshuffled row, in table order: 1 x n … 10 x n, or n
// : n … 10n : n.
std::vector<std::string> tafelVolgorde(const Rij& rij) {
    std::vector<std::string> tekst;
    // An unshuffled row has a single second operand, so tweedeVan is the table: for level 73 it is
    // 3, giving 3 : 3 up to 30 : 3.
    const int n = rij.tweedeVan;
    for (int i = 1; i <= 10; ++i) {
        tekst.push_back(rij.teken == 'x' ? vraag(i, 'x', n) : vraag(i * n, ':', n));
    }
    return tekst;
}

std::vector<std::string> vragen(const engine::RefVector<Som>& sommen) {
    std::vector<std::string> tekst;
    for (Som* som : sommen) {
        tekst.push_back(som->somString);
    }
    return tekst;
}

class LevelCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empties the pool of what earlier tests left, so that the drains in speel only concern
        // this test's objects.
        engine::AutoreleasePool::getInstance().clear();
        // The sink that was in place is kept, for TearDown to put back.
        vorigeLog = engine::setLogSink(nullptr);
        status = new (std::nothrow) Status();
        ASSERT_NE(status, nullptr);
        // The app only borrows the store; the fixture's own pointer is the one released in
        // TearDown.
        app.status = status;
        layer = new (std::nothrow) RekenTafelLayer();
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        // The layer goes first, while the store still exists. The pool is drained after both, and
        // the log sink comes back last.
        engine::safeRelease(layer);
        engine::safeRelease(status);
        engine::AutoreleasePool::getInstance().clear();
        engine::setLogSink(vorigeLog);
    }

    // Plays the level's start as the play layer does, with the counters dirtied
    // beforehand so that their reset shows.
    void speel(int level) {
        status->setStartLevel(level);
        // Three different non-zero values, so that a counter left alone or mixed up with another
        // shows in expectTellersNul.
        layer->setHuidigesom(7);
        layer->setAantalgoed(3);
        layer->setAantalfout(4);
        layer->maakSommen();
        // The set must own its exercises once the frame's pool is drained.
        engine::AutoreleasePool::getInstance().clear();
    }

    void expectTellersNul() {
        EXPECT_EQ(layer->getHuidigesom(), 0);
        EXPECT_EQ(layer->getAantalgoed(), 0);
        EXPECT_EQ(layer->getAantalfout(), 0);
    }

    CatalogueApp app;
    Status* status = nullptr;
    RekenTafelLayer* layer = nullptr;
    engine::LogSink vorigeLog;
};

// Holds one exercise against its row: the text, the operands, the result and the three choices.
// The result is worked out again here from the operands, not taken from the exercise.
void expectSomVanRij(const Som* som, const Rij& rij) {
    const int e = som->getEerste();
    const int t = som->getTweede();
    const int r = som->getJuisteUitkomst();
    EXPECT_EQ(som->somString, vraag(e, rij.teken, t));
    EXPECT_GE(e, rij.eersteVan);
    EXPECT_LE(e, rij.eersteTot);
    EXPECT_GE(t, rij.tweedeVan);
    EXPECT_LE(t, rij.tweedeTot);
    EXPECT_EQ(r, uitkomstVan(rij.teken, e, t));
    if (rij.teken == ':') {
        EXPECT_EQ(e % t, 0);
    }
    EXPECT_GE(r, rij.uitkomstMin);
    EXPECT_LE(r, rij.uitkomstMax);
    const int k[3] = {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
    // Three different choices with the right result among them exactly once leave two different
    // wrong ones.
    EXPECT_TRUE(k[0] != k[1] && k[1] != k[2] && k[0] != k[2]);
    EXPECT_EQ(std::count(k, k + 3, r), 1);
    for (int keuze : k) {
        if (keuze != r) {
            EXPECT_GE(keuze, rij.uitkomstMin);
            // Strictly below the maximum: level 3 has results up to 9, so its wrong choices stop
            // at 8.
            EXPECT_LT(keuze, rij.uitkomstMax);
        }
    }
}

TEST_F(LevelCatalogueTest, EveryLevelGetsTenExercisesOfItsRowAndItsAnswerMode) {
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const Rij& rij = rijVan(level);
        speel(level);
        const engine::RefVector<Som>& sommen = layer->getSommen();
        ASSERT_EQ(sommen.size(), 10u);
        // Each row covers odd and even levels with the same exercises; the even ones are answered
        // on the keypad.
        EXPECT_EQ(layer->isMetKeyboard(), level % 2 == 0);
        const std::vector<LevelCatalogue::Fact> facts = LevelCatalogue::facts(level);
        for (Som* som : sommen) {
            // Ties the two sides of the catalogue together: what the layer draws must be among
            // what facts() lists for the level.
            const LevelCatalogue::Fact asked{operatie(rij.teken), som->getEerste(),
                                             som->getTweede(), som->getJuisteUitkomst()};
            EXPECT_NE(std::find(facts.begin(), facts.end(), asked), facts.end())
                << som->somString << " is not among the level's facts";
        }
        expectTellersNul();
        const std::vector<std::string> tekst = vragen(sommen);
        // A set drops duplicates, so ten left means ten different questions.
        EXPECT_EQ(std::set<std::string>(tekst.begin(), tekst.end()).size(), 10u)
            << "a question twice";
        for (Som* som : sommen) {
            expectSomVanRij(som, rij);
            EXPECT_EQ(som->getGegevenUitkomst(), -10000);
        }
        // Only unshuffled rows have an order that can be foretold.
        if (!rij.gehusseld) {
            EXPECT_EQ(tekst, tafelVolgorde(rij));
        }
    }
}

// The catalogue answers what the designer's table says, level by level, and nothing past it.
TEST(LevelCatalogueFacts, EveryLevelAsksWhatItsRowSays) {
    // The last row must end at the last level, or levels added to the catalogue would have no
    // expected row.
    EXPECT_EQ(LevelCatalogue::LEVEL_COUNT, kVerwacht[std::size(kVerwacht) - 1].laatsteLevel);
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const Rij& rij = rijVan(level);
        const LevelCatalogue::Level* asked = LevelCatalogue::level(level);
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->operation, operatie(rij.teken));
        // Compared as one list, so that a failure prints all six bounds side by side.
        EXPECT_EQ(std::vector<int>({asked->firstFrom, asked->firstTo, asked->secondFrom,
                                    asked->secondTo, asked->resultMin, asked->resultMax}),
                  std::vector<int>({rij.eersteVan, rij.eersteTot, rij.tweedeVan, rij.tweedeTot,
                                    rij.uitkomstMin, rij.uitkomstMax}));
        EXPECT_EQ(asked->shuffled, rij.gehusseld);
        EXPECT_EQ(LevelCatalogue::usesKeypad(level), level % 2 == 0);
    }
    // Both neighbours of the valid range and values further out. Each must give null or an empty
    // list, not the nearest level.
    for (int level : {0, -1, 91, 1000}) {
        EXPECT_FALSE(LevelCatalogue::isLevel(level));
        EXPECT_EQ(LevelCatalogue::level(level), nullptr) << level;
        EXPECT_TRUE(LevelCatalogue::facts(level).empty()) << level;
    }
}

// Every fact a level can ask, once each, first operand outer and second inner; counted apart
// from the generator by walking the row's ranges here.
TEST(LevelCatalogueFacts, FactsAreEveryExerciseOfTheRowInGeneratorOrder) {
    for (int level = 1; level <= LevelCatalogue::LEVEL_COUNT; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const Rij& rij = rijVan(level);
        std::vector<LevelCatalogue::Fact> expected;
        for (int e = rij.eersteVan; e <= rij.eersteTot; ++e) {
            for (int t = rij.tweedeVan; t <= rij.tweedeTot; ++t) {
                // Only divisions without remainder are asked: level 69 has 2 … 20 divided by 2,
                // and leaving out the odd numbers keeps ten.
                if (rij.teken == ':' && e % t != 0) {
                    continue;
                }
                const int r = uitkomstVan(rij.teken, e, t);
                // The operand ranges alone allow too much: level 1 has 5 x 5 = 25 pairs, of which
                // 4 + 3 + 2 + 1 = 10 have a sum of at most 5.
                if (r >= rij.uitkomstMin && r <= rij.uitkomstMax) {
                    expected.push_back({operatie(rij.teken), e, t, r});
                }
            }
        }
        EXPECT_EQ(LevelCatalogue::facts(level), expected);
        // A level needs ten different questions, so a row with fewer facts could not fill its set.
        EXPECT_GE(expected.size(), 10u);
    }
    // Two hand-counted ends: the smallest additions and the nine-table's divisions.
    EXPECT_EQ(LevelCatalogue::facts(1).size(), 10u);
    EXPECT_EQ(LevelCatalogue::facts(1).front(), (LevelCatalogue::Fact{1, 1, 1, 2}));
    // The last fact has the largest first operand: 90 : 9 = 10, with 4 as the code for division.
    EXPECT_EQ(LevelCatalogue::facts(90).back(), (LevelCatalogue::Fact{4, 90, 9, 10}));
}

// Pins the codes, names and keys literally, since stored data is found by them: renaming one would
// leave earlier data unread.
TEST(LevelCatalogueFacts, OperationNamesAndSettingsKeysAreTheStoredOnes) {
    const struct {
        int code;
        const char* name;
    } operations[] = {{1, "addition"}, {2, "subtraction"}, {3, "multiplication"}, {4, "division"}};
    for (const auto& op : operations) {
        EXPECT_STREQ(LevelCatalogue::operationName(op.code), op.name);
        EXPECT_EQ(LevelCatalogue::operationFromName(op.name), op.code);
    }
    EXPECT_EQ(LevelCatalogue::operationName(0), nullptr);
    EXPECT_EQ(LevelCatalogue::operationName(5), nullptr);
    // Names match by exact case; an unknown name and a null pointer both give 0, which is no
    // operation's code.
    EXPECT_EQ(LevelCatalogue::operationFromName("Addition"), 0);
    EXPECT_EQ(LevelCatalogue::operationFromName(nullptr), 0);

    // The keys count from 0 and the levels from 1, so level 90 has key number 89.
    EXPECT_EQ(LevelCatalogue::highScoreKey(1), "highscore0");
    EXPECT_EQ(LevelCatalogue::starsKey(90), "starsperlevel89");
    EXPECT_STREQ(LevelCatalogue::UNLOCK_LEVEL_KEY, "unlocklevel");
    EXPECT_STREQ(LevelCatalogue::LAUNCH_COUNT_KEY, "status.aantalkeergestart");
    EXPECT_EQ(LevelCatalogue::PAGE_COUNT * LevelCatalogue::TILES_PER_PAGE,
              LevelCatalogue::LEVEL_COUNT);
}

// Shuffled table rows hold the same ten as their unshuffled neighbours, in a
// drawn order.
TEST_F(LevelCatalogueTest, ShuffledTableLevelsHoldTheWholeTableInDrawnOrder) {
    // Picks from multiplication and division, with choices and with keypad. Each of these rows has
    // one second operand and ten facts, so every play must hold the whole table.
    for (int level : {23, 35, 64, 65, 68, 75, 89}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const std::vector<std::string> tafel = tafelVolgorde(rijVan(level));
        // A single draw may happen to fall in table order, so one different order in five plays is
        // enough.
        bool andereVolgorde = false;
        for (int keer = 0; keer < 5; ++keer) {
            speel(level);
            std::vector<std::string> tekst = vragen(layer->getSommen());
            // Has to come before the sort below, which loses the drawn order.
            andereVolgorde = andereVolgorde || tekst != tafel;
            std::sort(tekst.begin(), tekst.end());
            std::vector<std::string> gesorteerd = tafel;
            std::sort(gesorteerd.begin(), gesorteerd.end());
            EXPECT_EQ(tekst, gesorteerd);
        }
        EXPECT_TRUE(andereVolgorde);
    }
}

// Level 1 asks all ten additions with a result of at most 5 and offers wrong
// choices 1 … 4.
TEST_F(LevelCatalogueTest, LevelOneAsksEverySmallAddition) {
    // The row has exactly ten facts, so every play asks the same ten and only their order is
    // drawn; sorting makes them comparable.
    speel(1);
    std::vector<std::string> tekst = vragen(layer->getSommen());
    std::sort(tekst.begin(), tekst.end());
    EXPECT_EQ(tekst, (std::vector<std::string>{"1 + 1 = ?", "1 + 2 = ?", "1 + 3 = ?", "1 + 4 = ?",
                                               "2 + 1 = ?", "2 + 2 = ?", "2 + 3 = ?", "3 + 1 = ?",
                                               "3 + 2 = ?", "4 + 1 = ?"}));
    EXPECT_FALSE(layer->isMetKeyboard());
}

// Rows that differ from their neighbours only in a result bound really use that
// bound for the wrong choices: over a few plays some wrong choice falls where
// the neighbour's bounds forbid.
TEST_F(LevelCatalogueTest, WideningResultBoundsReachTheWrongChoices) {
    struct Geval {
        int level;
        int buitenVan; // a wrong choice in buitenVan … buitenTot must turn up
        int buitenTot;
    };
    // Level 35 has results up to 48 where level 33 stops at 40, so a wrong choice of 40 … 47 shows
    // the wider bound. Level 45 starts at 5 where level 47 starts at 7, and level 61 at 8 where
    // level 63 starts at 10.
    const Geval gevallen[] = {{35, 40, 47}, {45, 5, 6}, {61, 8, 9}};
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(testing::Message() << "level " << geval.level);
        bool gezien = false;
        // The wrong choices are drawn, so one play may miss the range. Twenty plays of ten
        // exercises with two wrong choices give up to 400 tries, ending at the first hit.
        for (int keer = 0; keer < 20 && !gezien; ++keer) {
            speel(geval.level);
            for (Som* som : layer->getSommen()) {
                for (int keuze : {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()}) {
                    // The right result is left out, as it can lie in the range by itself: 10 x 4 =
                    // 40 at level 35.
                    gezien = gezien || (keuze != som->getJuisteUitkomst() &&
                                        keuze >= geval.buitenVan && keuze <= geval.buitenTot);
                }
            }
        }
        EXPECT_TRUE(gezien);
    }
}

TEST_F(LevelCatalogueTest, ReplayingALevelDrawsAFreshSet) {
    // Level 12 adds 1 … 19 and 1 … 19 with a sum of at most 19, which gives 18 + 17 + … + 1 = 171
    // facts to draw from.
    speel(12);
    // Held, so that no new exercise can take the place of an old one in memory.
    const engine::RefVector<Som> eerste = layer->getSommen();
    const std::vector<std::string> eersteVragen = vragen(eerste);
    speel(12);
    for (Som* som : layer->getSommen()) {
        // Compares addresses, not contents: a new exercise may ask an old question, but must be a
        // new object.
        EXPECT_EQ(std::find(eerste.begin(), eerste.end(), som), eerste.end());
    }
    // Ten of 171 drawn twice alike would be a broken draw.
    EXPECT_NE(vragen(layer->getSommen()), eersteVragen);
}

// A level outside 1 … 90 writes no set and leaves the answer mode; only the
// counters reset.
TEST_F(LevelCatalogueTest, LevelOutsideTheCatalogueOnlyResetsTheCounters) {
    // A new layer has no set and is not in keypad mode, so this shows that level 0 brings neither.
    speel(0);
    EXPECT_EQ(layer->getSommen().size(), 0u);
    EXPECT_FALSE(layer->isMetKeyboard());
    expectTellersNul();

    // First a valid even level, so that there is a set and a keypad mode to lose.
    speel(2);
    // Plain pointers are enough to compare, because the layer must go on owning the set
    // throughout.
    const std::vector<Som*> voor(layer->getSommen().begin(), layer->getSommen().end());
    ASSERT_TRUE(layer->isMetKeyboard());
    for (int level : {91, -1, 0, 1000}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        speel(level);
        EXPECT_EQ(std::vector<Som*>(layer->getSommen().begin(), layer->getSommen().end()), voor);
        EXPECT_TRUE(layer->isMetKeyboard());
        expectTellersNul();
    }
}

// Without a progress store (RekenApp::currentStatus is null) no screen dereferences one: the
// play layer makes no set and says why, the level selection is not made at all.
TEST_F(LevelCatalogueTest, WithoutAProgressStoreNothingIsMadeFromIt) {
    // Takes away only the app's pointer; the fixture still owns the store and releases it in
    // TearDown.
    app.status = nullptr;
    ASSERT_EQ(RekenApp::currentStatus(), nullptr);
    std::vector<std::string> regels;
    // The sink refers to the local regels, so it must be taken out again before this test returns.
    engine::setLogSink(
        [&](engine::LogLevel, const std::string& regel) { regels.push_back(regel); });
    layer->setAantalfout(4);
    layer->maakSommen();
    EXPECT_EQ(layer->getSommen().size(), 0u);
    expectTellersNul();
    EXPECT_NE(
        std::find(regels.begin(), regels.end(), "maakSommen: no progress store, no level to make"),
        regels.end());
    EXPECT_EQ(RekenSelectLevel::create(), nullptr);
    engine::setLogSink(nullptr);
}

} // namespace
