/*
 * Turns ranges of operands, or a ready list of facts, into exercises with their texts and answer
 * choices. Both maakSommen overloads go through maakSom for each fact, and the one with ranges
 * first has facts list the sums that fit. The remaining methods work on a finished list: they drop
 * repeated exercises, thin the list to a given number and shuffle it.
 */
#include "game/SommenMaker.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/base/Log.h"
#include "game/LevelCatalogue.h"
#include "game/PelmoraUtils.h"
#include "game/Random.h"

namespace {

// When bestaat is false there is no usable result, and waarde is just a filler 0.
struct Uitkomst {
    bool bestaat;
    int waarde;
};

Uitkomst berekenUitkomst(int soort, int eerste, int tweede) {
    switch (soort) {
    case LevelCatalogue::Addition:
        return {true, eerste + tweede};
    case LevelCatalogue::Subtraction:
        return {true, eerste - tweede};
    case LevelCatalogue::Multiplication:
        return {true, eerste * tweede};
    case LevelCatalogue::Division:
        // Only exact quotients, and never by zero.
        if (tweede == 0 || eerste % tweede != 0) {
            return {false, 0};
        }
        return {true, eerste / tweede};
    default:
        return {false, 0};
    }
}

// An operation outside the four leaves both texts empty. somString is more than display text:
// wisDubbele recognises repeats by it.
void vulTeksten(Som* som, int soort, int eerste, int tweede, int uitkomst) {
    switch (soort) {
    case LevelCatalogue::Addition:
        som->somString = PelmoraUtils::formatString("%d + %d = ?", eerste, tweede);
        som->uitkomstString = PelmoraUtils::formatString("%d + %d = %d", eerste, tweede, uitkomst);
        break;
    case LevelCatalogue::Subtraction:
        som->somString = PelmoraUtils::formatString("%d - %d = ?", eerste, tweede);
        som->uitkomstString = PelmoraUtils::formatString("%d - %d = %d", eerste, tweede, uitkomst);
        break;
    case LevelCatalogue::Multiplication:
        som->somString = PelmoraUtils::formatString("%d x %d = ?", eerste, tweede);
        som->uitkomstString = PelmoraUtils::formatString("%d x %d = %d", eerste, tweede, uitkomst);
        break;
    case LevelCatalogue::Division:
        som->somString = PelmoraUtils::formatString("%d : %d = ?", eerste, tweede);
        som->uitkomstString = PelmoraUtils::formatString("%d : %d = %d", eerste, tweede, uitkomst);
        break;
    default:
        break;
    }
}

} // namespace

SommenMaker* SommenMaker::create() {
    return engine::createAutoreleased<SommenMaker>();
}

SommenMaker::SommenMaker() {
    engine::log("Constructor Sommenmaker");
}

SommenMaker::~SommenMaker() = default;

// Tries each pair of operands, with all bounds inclusive, and keeps those whose result exists and
// fits. Division of 1 to 6 by 2 to 3 with results 1 to 3 gives 2:2, 3:3, 4:2, 6:2 and 6:3, in that
// order. A range whose end lies before its start gives an empty list.
std::vector<LevelCatalogue::Fact> SommenMaker::facts(int soort, int eersteVan, int eersteTot,
                                                     int tweedeVan, int tweedeTot, int uitkomstMin,
                                                     int uitkomstMax) {
    std::vector<LevelCatalogue::Fact> found;
    for (int eerste = eersteVan; eerste <= eersteTot; ++eerste) {
        for (int tweede = tweedeVan; tweede <= tweedeTot; ++tweede) {
            const Uitkomst uitkomst = berekenUitkomst(soort, eerste, tweede);
            if (uitkomst.bestaat && uitkomst.waarde >= uitkomstMin &&
                uitkomst.waarde <= uitkomstMax) {
                found.push_back({soort, eerste, tweede, uitkomst.waarde});
            }
        }
    }
    return found;
}

// The result bounds are used twice. As a filter on the facts uitkomstMax is included; as bounds
// for the wrong choices it is excluded. With 0 to 10, a correct result can be 10 while wrong ones
// are drawn from 0 to 9.
engine::RefVector<Som> SommenMaker::maakSommen(int soort, int eersteVan, int eersteTot,
                                               int tweedeVan, int tweedeTot, int uitkomstMin,
                                               int uitkomstMax) {
    engine::RefVector<Som> sommen;
    for (const LevelCatalogue::Fact& fact :
         facts(soort, eersteVan, eersteTot, tweedeVan, tweedeTot, uitkomstMin, uitkomstMax)) {
        if (Som* som = maakSom(fact, uitkomstMin, uitkomstMax)) {
            sommen.pushBack(som);
        }
    }
    return sommen;
}

// Returns null when no exercise could be made, and both callers then skip that fact, so a list can
// be shorter than its facts.
Som* SommenMaker::maakSom(const LevelCatalogue::Fact& fact, int uitkomstMin, int uitkomstMax) {
    Som* som = Som::create();
    if (som == nullptr) {
        engine::log("maakSommen: no memory for an exercise");
        return nullptr;
    }
    som->setSoort(fact.operation);
    som->setEerste(fact.first);
    som->setTweede(fact.second);
    som->setJuisteUitkomst(fact.result);
    vulTeksten(som, fact.operation, fact.first, fact.second, fact.result);
    som->maakUitkomsten(som->getJuisteUitkomst(), uitkomstMin, uitkomstMax);
    return som;
}

engine::RefVector<Som> SommenMaker::maakSommen(const std::vector<LevelCatalogue::Fact>& facts) {
    constexpr int CHOICE_SPREAD = 5;
    engine::RefVector<Som> sommen;
    for (const LevelCatalogue::Fact& fact : facts) {
        // Wrong choices stay within 5 of the correct result, and the lower bound stops at 0. A
        // result of 12 gives 7 to 17, a result of 3 gives 0 to 8. The extra 1 on the upper bound
        // is there because maakUitkomsten excludes it.
        const int low = fact.result > CHOICE_SPREAD ? fact.result - CHOICE_SPREAD : 0;
        if (Som* som = maakSom(fact, low, fact.result + CHOICE_SPREAD + 1)) {
            sommen.pushBack(som);
        }
    }
    return sommen;
}

// Keeps the first of each group with the same question text and leaves the order of the rest
// alone. 3 + 4 and 4 + 3 have different texts, so both stay.
engine::RefVector<Som> SommenMaker::wisDubbele(engine::RefVector<Som> sommen) {
    for (std::size_t i = 0; i < sommen.size(); ++i) {
        std::size_t j = i + 1;
        while (j < sommen.size()) {
            if (sommen.at(j)->somString == sommen.at(i)->somString) {
                // The next element moves up into place j, so j stays.
                sommen.erase(j);
            } else {
                ++j;
            }
        }
    }
    return sommen;
}

// Removes exercises at random places until aantal are left, and the survivors keep their order.
// The caller's own list is shortened, since it comes in by reference. A list that is already short
// enough is returned unchanged, without a draw.
engine::RefVector<Som> SommenMaker::keepAantal(engine::RefVector<Som>& sommen, int aantal) {
    // A negative count keeps nothing, like 0.
    const std::size_t houden = aantal > 0 ? static_cast<std::size_t>(aantal) : 0;
    while (sommen.size() > houden) {
        const std::uint32_t r = Random::next();
        // The remainder is taken by the current size each time, so the place stays valid while the
        // list shrinks.
        sommen.erase(r % static_cast<std::uint32_t>(sommen.size()));
    }
    return sommen;
}

engine::RefVector<Som> SommenMaker::husselSommenArray(engine::RefVector<Som> sommen) {
    const std::size_t n = sommen.size();
    // Without this return an empty list would lead to a remainder by zero below.
    if (n == 0) {
        return sommen;
    }
    // Each round swaps a random element with the first one; drawing place 0 changes nothing. The
    // number of rounds, and so of random draws, is 100 whatever the length of the list.
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t k = Random::next() % static_cast<std::uint32_t>(n);
        sommen.swap(k, 0);
    }
    return sommen;
}
