#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <vector>

#include "ScriptedRandom.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefVector.h"
#include "game/Random.h"
#include "game/Som.h"

namespace {

class SomTest : public ::testing::Test {
protected:
    void SetUp() override { engine::AutoreleasePool::getInstance().clear(); }
    void TearDown() override {
        Random::resetSource();
        engine::AutoreleasePool::getInstance().clear();
    }
};

std::array<int, 3> keuzes(const Som* som) {
    return {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
}

std::multiset<int> alsVerzameling(const std::array<int, 3>& waarden) {
    return {waarden.begin(), waarden.end()};
}

// Three pairwise different choices, exactly one of them the correct result.
void expectGeldigeKeuzes(const Som* som, int juiste) {
    const std::array<int, 3> k = keuzes(som);
    EXPECT_NE(k[0], k[1]);
    EXPECT_NE(k[1], k[2]);
    EXPECT_NE(k[0], k[2]);
    EXPECT_EQ(std::count(k.begin(), k.end(), juiste), 1) << k[0] << " " << k[1] << " " << k[2];
}

std::vector<int> fouteKeuzes(const Som* som, int juiste) {
    std::vector<int> fout;
    for (int waarde : keuzes(som)) {
        if (waarde != juiste) {
            fout.push_back(waarde);
        }
    }
    std::sort(fout.begin(), fout.end());
    return fout;
}

TEST_F(SomTest, FreshExerciseHasNeutralValuesAndBelongsToThePool) {
    Som* som = Som::create();
    ASSERT_NE(som, nullptr);
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(som->somString.empty());
    EXPECT_TRUE(som->uitkomstString.empty());
    EXPECT_EQ(som->getJuisteUitkomst(), -10000);
    EXPECT_EQ(som->getGegevenUitkomst(), -10000);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance().contains(som));

    engine::RefVector<Som> set;
    set.pushBack(som);
    engine::AutoreleasePool::getInstance().clear();
    ASSERT_EQ(set.at(0), som);
    EXPECT_EQ(som->getReferenceCount(), 1u);
}

TEST_F(SomTest, AccessorPairsKeepTheirOwnField) {
    Som* som = Som::create();
    som->setEerste(12);
    som->setTweede(4);
    som->setJuisteUitkomst(3);
    som->setGegevenUitkomst(5);
    EXPECT_EQ(som->getEerste(), 12);
    EXPECT_EQ(som->getTweede(), 4);
    EXPECT_EQ(som->getJuisteUitkomst(), 3);
    EXPECT_EQ(som->getGegevenUitkomst(), 5);
}

struct Grenzen {
    int juiste;
    int min;
    int max;
};

// With the system source: whatever is drawn, the choices are valid and the wrong ones lie in
// min … max − 1, so max itself is never offered as a wrong choice.
TEST_F(SomTest, ChoicesAreValidAndWrongOnesStayBelowTheUpperBound) {
    const Grenzen gevallen[] = {{7, 1, 10}, {100, 10, 100}, {2, 1, 5},
                                {5, 1, 5},  {1, 1, 5},      {3, 1, 4}};
    for (const Grenzen& g : gevallen) {
        SCOPED_TRACE(testing::Message()
                     << "maakUitkomsten(" << g.juiste << ", " << g.min << ", " << g.max << ")");
        std::set<int> gezien;
        for (int poging = 0; poging < 2000; ++poging) {
            Som* som = Som::create();
            som->maakUitkomsten(g.juiste, g.min, g.max);
            expectGeldigeKeuzes(som, g.juiste);
            for (int fout : fouteKeuzes(som, g.juiste)) {
                EXPECT_GE(fout, g.min);
                EXPECT_LT(fout, g.max);
                gezien.insert(fout);
            }
        }
        // Every free value below the upper bound turns up in 2000 tries.
        int vrij = g.max - g.min - (g.juiste >= g.min && g.juiste < g.max ? 1 : 0);
        EXPECT_EQ(static_cast<int>(gezien.size()), vrij);
    }
}

// Draws 6 and 2 give 7 (the correct result) and 3: that pass is thrown away whole, 3 included.
// Draws 3 and 3 collide with each other; the third pass keeps 1 and 9. Even shuffle draws only
// swap the first two, twenty times, which leaves the order as made.
TEST_F(SomTest, CollidingPassIsThrownAwayWholeAndRedrawn) {
    ScriptedRandom script(ScriptedRandom::with({6, 2, 3, 3, 0, 8}, 20, 0));
    Som* som = Som::create();
    som->maakUitkomsten(7, 1, 10);
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{7, 1, 9}));
    EXPECT_EQ(script.used(), 26u);
}

// The draw is reduced modulo the width 90: 89 gives 99, and 90 wraps to 10, never 100.
TEST_F(SomTest, DrawsAreReducedModuloTheWidthSoTheUpperBoundIsNeverDrawn) {
    ScriptedRandom script(ScriptedRandom::with({89, 90}, 20, 0));
    Som* som = Som::create();
    som->maakUitkomsten(100, 10, 100);
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{100, 99, 10}));
}

TEST_F(SomTest, ShuffleSwapsFirstPairOnEvenAndLastPairOnOddDraws) {
    Som* som = Som::create();
    {
        ScriptedRandom script(ScriptedRandom::with({0, 2}, 20, 0));
        som->maakUitkomsten(7, 1, 10);
    }
    ASSERT_EQ(keuzes(som), (std::array<int, 3>{7, 1, 3}));
    // Odd: 7 3 1; even: 3 7 1; then eighteen even draws cancel out.
    ScriptedRandom script(ScriptedRandom::with({5, 4}, 18, 2));
    som->husselUitkomsten();
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{3, 7, 1}));
    EXPECT_EQ(script.used(), 20u);
}

TEST_F(SomTest, ChoicesThatAlreadyDifferAreOnlyShuffledAgain) {
    Som* som = Som::create();
    som->maakUitkomsten(7, 1, 10);
    const std::multiset<int> voor = alsVerzameling(keuzes(som));
    ScriptedRandom script(ScriptedRandom::with({}, 20, 1));
    som->maakUitkomsten(50, 40, 60);
    EXPECT_EQ(script.used(), 20u);
    EXPECT_EQ(alsVerzameling(keuzes(som)), voor);
}

TEST_F(SomTest, SwapsUndoThemselvesAndKeepTheValues) {
    Som* som = Som::create();
    som->maakUitkomsten(7, 1, 10);
    const std::array<int, 3> voor = keuzes(som);
    som->wissel1en2();
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{voor[1], voor[0], voor[2]}));
    som->wissel1en2();
    EXPECT_EQ(keuzes(som), voor);
    som->wissel2en3();
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{voor[0], voor[2], voor[1]}));
    som->wissel2en3();
    EXPECT_EQ(keuzes(som), voor);
    for (int i = 0; i < 10; ++i) {
        som->husselUitkomsten();
        EXPECT_EQ(alsVerzameling(keuzes(som)), alsVerzameling(voor));
    }
}

struct SmalleGrenzen {
    Grenzen grenzen;
    std::vector<int> fout;
};

// Bounds with fewer than two free wrong values used to loop for ever (or divide by zero when
// empty). Now the free values inside come first, then the nearest ones outside, and the only
// draws made are the twenty of the shuffle.
TEST_F(SomTest, TooNarrowBoundsStillGiveThreeDifferentChoices) {
    const SmalleGrenzen gevallen[] = {
        {{5, 5, 5}, {4, 6}},  // empty: width 0
        {{5, 5, 6}, {4, 6}},  // only the correct result inside
        {{2, 1, 3}, {1, 3}},  // one free value inside
        {{0, 0, 1}, {-1, 1}}, // only the correct result inside, around zero
        {{9, 1, 2}, {1, 2}},  // one free value, correct result outside
        {{5, 10, 3}, {3, 9}}, // inverted
        {{INT_MAX, INT_MAX, INT_MAX}, {INT_MAX - 2, INT_MAX - 1}}, // at the edge of int
        {{INT_MIN, INT_MIN, INT_MIN}, {INT_MIN + 1, INT_MIN + 2}},
    };
    for (const SmalleGrenzen& geval : gevallen) {
        const Grenzen& g = geval.grenzen;
        SCOPED_TRACE(testing::Message()
                     << "maakUitkomsten(" << g.juiste << ", " << g.min << ", " << g.max << ")");
        ScriptedRandom script(ScriptedRandom::with({}, 20, 3));
        Som* som = Som::create();
        som->maakUitkomsten(g.juiste, g.min, g.max);
        expectGeldigeKeuzes(som, g.juiste);
        EXPECT_EQ(fouteKeuzes(som, g.juiste), geval.fout);
        EXPECT_EQ(script.used(), 20u);
    }
}

// Two free values are enough for the ordinary drawing: it ends on exactly those two.
TEST_F(SomTest, BoundsWithExactlyTwoFreeValuesStillDraw) {
    ScriptedRandom script(ScriptedRandom::with({1, 1, 0, 2}, 20, 0));
    Som* som = Som::create();
    som->maakUitkomsten(2, 1, 4);
    EXPECT_EQ(keuzes(som), (std::array<int, 3>{2, 1, 3}));
}

TEST(RandomTest, SystemSourceDrawsEveryBit) {
    Random::resetSource();
    std::uint32_t ored = 0;
    std::uint32_t anded = ~0u;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t value = Random::next();
        ored |= value;
        anded &= value;
    }
    EXPECT_EQ(ored, ~0u);
    EXPECT_EQ(anded, 0u);
}

} // namespace
