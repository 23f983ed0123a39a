/*
 * Tests the making of exercise sets and the steps that work on them: removing equal questions,
 * trimming to a count and shuffling. The fixture catches log lines and creates the maker; small
 * helpers build sets and reduce them to question texts or to bare pointers, so a test can compare
 * either content or identity. Where the outcome depends on chance, a ScriptedRandom supplies the
 * draws, and its count of used draws shows how often the code drew. Sets share their exercises, so
 * copying or reordering a set leaves the exercises themselves the same objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ScriptedRandom.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefVector.h"
#include "game/Random.h"
#include "game/Som.h"
#include "game/SommenMaker.h"

using engine::RefVector;

namespace {

class SommenMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AutoreleasePool::getInstance().clear();
        // Installed before the maker is created, so that the line its constructor logs is caught.
        vorigeLog = engine::setLogSink(
            [this](engine::LogLevel, const std::string& regel) { logRegels.push_back(regel); });
        maker = SommenMaker::create();
    }
    void TearDown() override {
        // The sink writes to a member of this fixture, so it must be gone before the fixture is
        // destroyed.
        engine::setLogSink(vorigeLog);
        Random::resetSource();
        engine::AutoreleasePool::getInstance().clear();
    }

    SommenMaker* maker = nullptr;
    std::vector<std::string> logRegels;
    engine::LogSink vorigeLog;
};

std::vector<std::string> vragen(const RefVector<Som>& sommen) {
    std::vector<std::string> tekst;
    for (Som* som : sommen) {
        tekst.push_back(som->somString);
    }
    return tekst;
}

// Comparing pointers tells two exercises with the same question apart, which the texts from vragen
// cannot do. The pointers are borrowed from the set.
std::vector<Som*> elementen(const RefVector<Som>& sommen) {
    return {sommen.begin(), sommen.end()};
}

// One exercise e ∘ t, with wide bounds so that its choices are easily made.
Som* eenSom(int soort, int eerste, int tweede) {
    // Ranges that start and end on the same value leave one exercise: eenSom(1, 3, 4) gives 3 + 4
    // = ?.
    RefVector<Som> een =
        SommenMaker::maakSommen(soort, eerste, eerste, tweede, tweede, -1000, 1000);
    // The local set gives up its share on return, so the pointer is good only as long as something
    // else holds the exercise.
    return een.at(0);
}

RefVector<Som> setVan(const std::vector<Som*>& sommen) {
    RefVector<Som> set;
    for (Som* som : sommen) {
        set.pushBack(som);
    }
    return set;
}

// Gives 1 + 1 up to aantal + 1, so each exercise has its own question and its place follows from
// its first operand. With 0 the first range is inverted and the set is empty.
RefVector<Som> optellingen(int aantal) {
    return SommenMaker::maakSommen(1, 1, aantal, 1, 1, 1, aantal + 1);
}

TEST_F(SommenMakerTest, CreateLogsAndIsAutoreleased) {
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(logRegels, std::vector<std::string>{"Constructor Sommenmaker"});
    EXPECT_TRUE(engine::AutoreleasePool::getInstance().contains(maker));
}

// The arguments of one maakSommen call in their own order. All are int, so a swapped pair in a
// table row would compile without complaint.
struct Aanroep {
    int soort, eersteVan, eersteTot, tweedeVan, tweedeTot, uitkomstMin, uitkomstMax;
};

std::string tekenVan(int soort) {
    switch (soort) {
    case 1:
        return "+";
    case 2:
        return "-";
    case 3:
        return "x";
    default:
        return ":";
    }
}

// The division drops a remainder and needs a divisor other than zero; the divisions checked
// through here divide by 3 or 4.
int uitkomstVan(int soort, int e, int t) {
    switch (soort) {
    case 1:
        return e + t;
    case 2:
        return e - t;
    case 3:
        return e * t;
    default:
        return e / t;
    }
}

// Everything a made exercise must hold: operands and result that match each other, the range
// and the bounds, both texts, and valid answer choices with the wrong ones below uitkomstMax.
void expectVolledigeSom(const Som* som, const Aanroep& a) {
    const int e = som->getEerste();
    const int t = som->getTweede();
    const int r = som->getJuisteUitkomst();
    EXPECT_GE(e, a.eersteVan);
    EXPECT_LE(e, a.eersteTot);
    EXPECT_GE(t, a.tweedeVan);
    EXPECT_LE(t, a.tweedeTot);
    // The result may equal either bound, whereas a wrong choice has to stay below uitkomstMax. A
    // result of 10 with bounds 1 to 10 is allowed, a wrong choice of 10 is not.
    EXPECT_GE(r, a.uitkomstMin);
    EXPECT_LE(r, a.uitkomstMax);
    EXPECT_EQ(r, uitkomstVan(a.soort, e, t));
    if (a.soort == 4) {
        // Without this a division such as 7 : 3 = 2 would pass, because uitkomstVan rounds in the
        // same way.
        EXPECT_EQ(e % t, 0);
    }
    const std::string teken = tekenVan(a.soort);
    EXPECT_EQ(som->somString, std::to_string(e) + " " + teken + " " + std::to_string(t) + " = ?");
    EXPECT_EQ(som->uitkomstString, std::to_string(e) + " " + teken + " " + std::to_string(t) +
                                       " = " + std::to_string(r));
    // The value a fresh exercise starts with: making its choices must not fill in an answer.
    EXPECT_EQ(som->getGegevenUitkomst(), -10000);
    const int k[3] = {som->getKeuze1(), som->getKeuze2(), som->getKeuze3()};
    EXPECT_TRUE(k[0] != k[1] && k[1] != k[2] && k[0] != k[2]);
    // With three different choices, one hit means exactly one right and two wrong ones.
    EXPECT_EQ(std::count(k, k + 3, r), 1);
    for (int keuze : k) {
        if (keuze != r) {
            EXPECT_GE(keuze, a.uitkomstMin);
            EXPECT_LT(keuze, a.uitkomstMax);
        }
    }
}

struct GeneratorGeval {
    Aanroep aanroep;
    std::vector<std::string> verwacht; // in this order; empty when only the count is checked
    std::size_t aantal;
};

// For a division the step equals the divisor, so that only dividends without a remainder come up:
// reeks(4, 3, 3, 30, 3) runs from 3 : 3 to 30 : 3.
std::vector<std::string> reeks(int soort, int tweede, int van, int tot, int stap) {
    std::vector<std::string> tekst;
    for (int e = van; e <= tot; e += stap) {
        tekst.push_back(std::to_string(e) + " " + tekenVan(soort) + " " + std::to_string(tweede) +
                        " = ?");
    }
    return tekst;
}

TEST_F(SommenMakerTest, GeneratesEveryAllowedExerciseInOrder) {
    // The bare counts can be worked out. Subtraction from 2 to 9 allows 1 result for 2 up to 8 for
    // 9, together 36. Sums up to 19 allow 18 second operands for 1 down to 1 for 18, together 171.
    // For 12 to 19 with results 1 to 9 each first operand has 9 partners, together 72.
    const GeneratorGeval gevallen[] = {
        {{1, 1, 5, 1, 5, 1, 5},
         {"1 + 1 = ?", "1 + 2 = ?", "1 + 3 = ?", "1 + 4 = ?", "2 + 1 = ?", "2 + 2 = ?", "2 + 3 = ?",
          "3 + 1 = ?", "3 + 2 = ?", "4 + 1 = ?"},
         10},
        {{4, 3, 30, 3, 3, 1, 10}, reeks(4, 3, 3, 30, 3), 10},
        {{4, 3, 33, 3, 3, 1, 10}, reeks(4, 3, 3, 30, 3), 10}, // 33 : 3 is above the result bound
        {{3, 1, 10, 7, 7, 7, 77}, reeks(3, 7, 1, 10, 1), 10},
        {{3, 1, 10, 11, 11, 8, 110}, reeks(3, 11, 1, 10, 1), 10},
        {{2, 2, 9, 1, 8, 1, 8}, {}, 36},
        {{1, 1, 19, 1, 19, 2, 19}, {}, 171},
        {{2, 12, 19, 1, 18, 1, 9}, {}, 72},
        {{4, 1, 20, 4, 4, 1, 5},
         {"4 : 4 = ?", "8 : 4 = ?", "12 : 4 = ?", "16 : 4 = ?", "20 : 4 = ?"},
         5},
        {{0, 1, 5, 1, 5, 1, 5}, {}, 0},   // unknown operation
        {{5, 1, 5, 1, 5, 1, 5}, {}, 0},   // unknown operation
        {{1, 5, 1, 1, 5, 1, 10}, {}, 0},  // first range inverted
        {{1, 1, 5, 5, 1, 1, 10}, {}, 0},  // second range inverted
        {{1, 1, 5, 1, 5, 50, 60}, {}, 0}, // no result within the bounds
    };
    for (const GeneratorGeval& geval : gevallen) {
        const Aanroep& a = geval.aanroep;
        SCOPED_TRACE(testing::Message() << "maakSommen(" << a.soort << ", " << a.eersteVan << ", "
                                        << a.eersteTot << ", " << a.tweedeVan << ", " << a.tweedeTot
                                        << ", " << a.uitkomstMin << ", " << a.uitkomstMax << ")");
        RefVector<Som> sommen =
            SommenMaker::maakSommen(a.soort, a.eersteVan, a.eersteTot, a.tweedeVan, a.tweedeTot,
                                    a.uitkomstMin, a.uitkomstMax);
        ASSERT_EQ(sommen.size(), geval.aantal);
        if (!geval.verwacht.empty()) {
            EXPECT_EQ(vragen(sommen), geval.verwacht);
        }
        for (std::size_t i = 0; i < sommen.size(); ++i) {
            expectVolledigeSom(sommen.at(i), a);
            if (i > 0) {
                const Som* vorige = sommen.at(i - 1);
                const Som* deze = sommen.at(i);
                // Strictly rising, first by the first operand and then by the second, which also
                // rules out a repeated pair.
                EXPECT_TRUE(vorige->getEerste() < deze->getEerste() ||
                            (vorige->getEerste() == deze->getEerste() &&
                             vorige->getTweede() < deze->getTweede()));
            }
        }
    }
}

TEST_F(SommenMakerTest, SubtractionsStayPositiveThroughTheBounds) {
    const std::vector<std::string> tekst = vragen(SommenMaker::maakSommen(2, 2, 9, 1, 8, 1, 8));
    EXPECT_NE(std::find(tekst.begin(), tekst.end(), "2 - 1 = ?"), tekst.end());
    // 2 - 2 gives 0, under the lower bound of 1. The two ranges overlap, so it is this bound that
    // keeps zero and negative results out.
    EXPECT_EQ(std::find(tekst.begin(), tekst.end(), "2 - 2 = ?"), tekst.end());
}

// Dividing by zero used to crash; the divisor 0 is now passed over and the rest still made.
TEST_F(SommenMakerTest, DivisionSkipsTheDivisorZero) {
    // The divisor runs from -1 to 2 and passes 0 on the way. 1 : 2 and 3 : 2 are absent as well,
    // because they leave a remainder.
    RefVector<Som> sommen = SommenMaker::maakSommen(4, 0, 4, -1, 2, -10, 10);
    EXPECT_EQ(vragen(sommen), (std::vector<std::string>{
                                  "0 : -1 = ?", "0 : 1 = ?", "0 : 2 = ?", "1 : -1 = ?", "1 : 1 = ?",
                                  "2 : -1 = ?", "2 : 1 = ?", "2 : 2 = ?", "3 : -1 = ?", "3 : 1 = ?",
                                  "4 : -1 = ?", "4 : 1 = ?", "4 : 2 = ?"}));
    EXPECT_EQ(sommen.at(3)->uitkomstString, "1 : -1 = -1");
}

// Each exercise draws its choices right after it is made: two draws for its wrong choices, then
// twenty for the shuffle (all even here, so the order stays), before the next one is made.
TEST_F(SommenMakerTest, EachExerciseDrawsItsChoicesBeforeTheNext) {
    // The bounds 7 to 77 give a width of 70, and a draw is added to 7. For 1 x 7 draws 3 and 8
    // become 10 and 15; for 2 x 7 draws 5 and 9 become 12 and 16. Had both exercises been made
    // first, the twenty zeros would have landed elsewhere.
    std::vector<std::uint32_t> script = ScriptedRandom::with({3, 8}, 20, 0);
    script.push_back(5);
    script.push_back(9);
    ScriptedRandom random(ScriptedRandom::with(script, 20, 0));
    RefVector<Som> sommen = SommenMaker::maakSommen(3, 1, 2, 7, 7, 7, 77);
    ASSERT_EQ(sommen.size(), 2u);
    // Two exercises of 2 + 20 draws each.
    EXPECT_EQ(random.used(), 44u);
    EXPECT_EQ(sommen.at(0)->getKeuze1(), 7);
    EXPECT_EQ(sommen.at(0)->getKeuze2(), 10);
    EXPECT_EQ(sommen.at(0)->getKeuze3(), 15);
    EXPECT_EQ(sommen.at(1)->getKeuze1(), 14);
    EXPECT_EQ(sommen.at(1)->getKeuze2(), 12);
    EXPECT_EQ(sommen.at(1)->getKeuze3(), 16);
}

// Each eenSom call makes a new object, so equal questions here are different pointers. Comparing
// pointers thus proves that the first one is kept and not a later twin, and that the order of the
// rest stays.
TEST_F(SommenMakerTest, WisDubbeleKeepsTheFirstOfEqualQuestions) {
    Som* a = eenSom(1, 3, 4);
    Som* b = eenSom(1, 5, 1);
    Som* x = eenSom(3, 3, 4);
    Som* c = eenSom(2, 9, 2);
    struct Geval {
        std::vector<Som*> invoer;
        std::vector<Som*> verwacht;
    };
    const Geval gevallen[] = {
        {{a, b, eenSom(1, 3, 4), eenSom(1, 3, 4)}, {a, b}},
        {{a, x}, {a, x}}, // same operands, other operation
        {{a, eenSom(1, 3, 4), eenSom(1, 3, 4), b, eenSom(1, 5, 1), eenSom(1, 3, 4), c},
         {a, b, c}}, // runs of equals
        {{b, eenSom(1, 5, 1)}, {b}},
        {{}, {}},
    };
    for (const Geval& geval : gevallen) {
        const RefVector<Som> invoer = setVan(geval.invoer);
        const RefVector<Som> uitvoer = maker->wisDubbele(invoer);
        EXPECT_EQ(elementen(uitvoer), geval.verwacht);
        EXPECT_EQ(elementen(invoer), geval.invoer); // the caller's set is a copy
    }
    // A set from one generator call holds no equal questions.
    const RefVector<Som> groot = SommenMaker::maakSommen(1, 1, 19, 1, 19, 2, 19);
    EXPECT_EQ(maker->wisDubbele(groot).size(), 171u);
}

// Five exercises A … E, keep 2: 7 mod 5 removes C, 1 mod 4 removes B, 4 mod 3 removes D.
TEST_F(SommenMakerTest, KeepAantalRemovesTheDrawnIndices) {
    RefVector<Som> sommen = optellingen(5);
    const std::vector<Som*> v = elementen(sommen);
    // An index counts in the set as it is then: once C is gone the set is A B D E, and once B is
    // gone it is A D E, where index 1 means D.
    ScriptedRandom script({7, 1, 4});
    // The caller's set is trimmed in place and the result is a separate set with the same
    // exercises, as clearing it shows below.
    RefVector<Som> kopie = maker->keepAantal(sommen, 2);
    EXPECT_EQ(script.used(), 3u);
    EXPECT_EQ(elementen(sommen), (std::vector<Som*>{v[0], v[4]}));
    EXPECT_EQ(elementen(kopie), elementen(sommen));
    kopie.clear();
    EXPECT_EQ(sommen.size(), 2u);
}

TEST_F(SommenMakerTest, KeepAantalTrimsToTheCountInFormerOrder) {
    struct Geval {
        int grootte;
        int aantal;
        std::size_t over;
    };
    // A negative count used to keep drawing on an empty set (a remainder by zero): it now empties
    // the set and stops.
    const Geval gevallen[] = {{36, 10, 10}, {10, 10, 10}, {4, 10, 4},
                              {5, 0, 0},    {5, -3, 0},   {0, -1, 0}};
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(testing::Message() << geval.grootte << " keep " << geval.aantal);
        RefVector<Som> sommen = optellingen(geval.grootte);
        const std::vector<Som*> voor = elementen(sommen);
        // One draw for each exercise removed, so a set that is already small enough uses none.
        const std::size_t verwijderd = voor.size() - geval.over;
        // The draw is larger than INT_MAX. As a signed 32-bit number it would be negative and so
        // would its remainder; unsigned, 2654435761 mod 36 is index 25.
        ScriptedRandom script(ScriptedRandom::with({}, verwijderd, 2654435761u));
        RefVector<Som> kopie = maker->keepAantal(sommen, geval.aantal);
        EXPECT_EQ(script.used(), verwijderd);
        ASSERT_EQ(sommen.size(), geval.over);
        EXPECT_EQ(elementen(kopie), elementen(sommen));
        // Survivors keep their relative order.
        std::size_t vanaf = 0;
        for (Som* som : sommen) {
            // Searching starts behind the previous find, so a survivor that moved forward is not
            // found and the test stops.
            auto plek =
                std::find(voor.begin() + static_cast<std::ptrdiff_t>(vanaf), voor.end(), som);
            ASSERT_NE(plek, voor.end());
            vanaf = static_cast<std::size_t>(plek - voor.begin()) + 1;
        }
    }
}

TEST_F(SommenMakerTest, KeepAantalGivesUpItsShareOfRemovedExercises) {
    RefVector<Som> sommen = optellingen(4);
    engine::AutoreleasePool::getInstance().clear();
    Som* weg = sommen.at(1);
    weg->retain();
    // 1 mod 4 picks index 1, so the exercise removed is the one held in weg.
    ScriptedRandom script({1});
    maker->keepAantal(sommen, 3);
    // The test's own retain is the one share left; a set that kept its share after the removal
    // would make this 2.
    EXPECT_EQ(weg->getReferenceCount(), 1u);
    weg->release();
}

// Four exercises A B C D; 6 mod 4 swaps C to the front, then 3 swaps D, 1 swaps B; the rest are
// multiples of 4 and leave the front alone.
TEST_F(SommenMakerTest, HusselSwapsTheDrawnElementWithTheFront) {
    const RefVector<Som> sommen = optellingen(4);
    const std::vector<Som*> v = elementen(sommen);
    // A B C D becomes C B A D, then D B A C, then B D A C. The 97 fours pick index 0, which swaps
    // the front with itself, and bring the total to 100 draws.
    ScriptedRandom script(ScriptedRandom::with({6, 3, 1}, 97, 4));
    const RefVector<Som> gehusseld = maker->husselSommenArray(sommen);
    EXPECT_EQ(script.used(), 100u);
    EXPECT_EQ(elementen(gehusseld), (std::vector<Som*>{v[1], v[3], v[0], v[2]}));
    // Unlike keepAantal, shuffling works on a copy and leaves the caller's order alone.
    EXPECT_EQ(elementen(sommen), v);
}

TEST_F(SommenMakerTest, HusselKeepsEveryExerciseOnce) {
    for (int grootte : {1, 2, 10, 171}) {
        SCOPED_TRACE(grootte);
        const RefVector<Som> sommen =
            grootte == 171 ? SommenMaker::maakSommen(1, 1, 19, 1, 19, 2, 19) : optellingen(grootte);
        std::vector<Som*> voor = elementen(sommen);
        std::vector<Som*> na = elementen(maker->husselSommenArray(sommen));
        if (grootte == 1) {
            EXPECT_EQ(na, voor);
        }
        // Sorting both lists of pointers takes the order out of the comparison: a lost or doubled
        // exercise shows, whatever was drawn.
        std::sort(voor.begin(), voor.end());
        std::sort(na.begin(), na.end());
        EXPECT_EQ(na, voor);
    }
}

// An empty set used to take a remainder by zero; it now comes back empty without a draw.
TEST_F(SommenMakerTest, HusselOfAnEmptySetReturnsItUnchanged) {
    // With an empty script any draw is an overrun, which the script reports as a failure when it
    // is destroyed. used() counts scripted draws alone, so it would stay 0 even then.
    ScriptedRandom script({});
    EXPECT_EQ(maker->husselSommenArray(RefVector<Som>()).size(), 0u);
    EXPECT_EQ(script.used(), 0u);
}

} // namespace
