/*
 * Holds one exercise and makes its three answer choices. maakUitkomsten draws wrong results at
 * random until the three differ, or has them picked in a fixed order when the bounds are too
 * narrow for that, and shuffles them in both cases. The draws and the shuffle share the generator
 * behind Random::next, so an extra or dropped draw shifts the numbers that later calls get.
 */
#include "game/Som.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "game/Random.h"

namespace {

// Width of uitkomstMin … uitkomstMax − 1, computed wide so that no bounds overflow it.
long long breedte(int uitkomstMin, int uitkomstMax) {
    return static_cast<long long>(uitkomstMax) - uitkomstMin;
}

// Counts the wrong values within the bounds, but no further than 2, which is all a set needs. For
// a correct 5 and bounds 5 to 7 the values are 5 and 6, and taking off the 5 leaves 1. A correct
// result outside the bounds takes nothing off.
int aantalVrijeFouteUitkomsten(int juiste, int uitkomstMin, int uitkomstMax) {
    long long vrij = breedte(uitkomstMin, uitkomstMax);
    if (vrij <= 0) {
        return 0;
    }
    if (juiste >= uitkomstMin && juiste < uitkomstMax) {
        --vrij;
    }
    return vrij >= 2 ? 2 : static_cast<int>(vrij);
}

// uitkomstMin + (R mod w), with the unsigned remainder; w is positive and below 2^32.
int trekUitkomst(int uitkomstMin, long long w) {
    const std::uint32_t r = Random::next();
    return static_cast<int>(uitkomstMin +
                            static_cast<long long>(r % static_cast<std::uint32_t>(w)));
}

} // namespace

Som* Som::create() {
    return engine::createAutoreleased<Som>();
}

Som::~Som() = default;

bool Som::init() {
    keuze1 = 0;
    return true;
}

int Som::getEerste() const {
    return eerste;
}
void Som::setEerste(int value) {
    eerste = value;
}
int Som::getTweede() const {
    return tweede;
}
void Som::setTweede(int value) {
    tweede = value;
}
int Som::getJuisteUitkomst() const {
    return juisteUitkomst;
}
void Som::setJuisteUitkomst(int value) {
    juisteUitkomst = value;
}
int Som::getGegevenUitkomst() const {
    return gegevenUitkomst;
}
void Som::setGegevenUitkomst(int value) {
    gegevenUitkomst = value;
}

// A new exercise has three zeros and so fails this test, which is what makes maakUitkomsten fill
// it.
bool Som::choicesDiffer() const {
    return keuze1 != keuze2 && keuze2 != keuze3 && keuze1 != keuze3;
}

// A set that already differs is kept and only shuffled again. The parameter hides the field of the
// same name, and the field is left unchanged.
void Som::maakUitkomsten(int juisteUitkomst, int uitkomstMin, int uitkomstMax) {
    // Too narrow bounds would make the drawing below loop for ever (or divide by zero).
    if (!choicesDiffer() &&
        aantalVrijeFouteUitkomsten(juisteUitkomst, uitkomstMin, uitkomstMax) < 2) {
        kiesUitkomstenBuitenGrenzen(juisteUitkomst, uitkomstMin, uitkomstMax);
    }
    // This can be zero or negative, but then the choices made above already differ and the loop is
    // skipped.
    const long long w = breedte(uitkomstMin, uitkomstMax);
    // A pass whose draws collide is thrown away whole.
    while (!choicesDiffer()) {
        keuze1 = juisteUitkomst;
        keuze2 = trekUitkomst(uitkomstMin, w);
        keuze3 = trekUitkomst(uitkomstMin, w);
    }
    husselUitkomsten();
}

void Som::kiesUitkomstenBuitenGrenzen(int juiste, int uitkomstMin, int uitkomstMax) {
    int fout[2];
    int gevonden = 0;
    // Takes a candidate unless it falls outside int, equals the correct result or was taken
    // already. For a correct 0 and bounds 0 to 1, the 0 is refused, then 1 and -1 are taken.
    auto neem = [&](long long kandidaat) {
        if (gevonden == 2 || kandidaat < INT_MIN || kandidaat > INT_MAX || kandidaat == juiste ||
            (gevonden == 1 && kandidaat == fout[0])) {
            return;
        }
        fout[gevonden++] = static_cast<int>(kandidaat);
    };
    for (long long waarde = uitkomstMin; waarde < uitkomstMax && gevonden < 2; ++waarde) {
        neem(waarde);
    }
    // Step outward from both ends: uitkomstMax, uitkomstMin − 1, uitkomstMax + 1, …
    long long stap = 0;
    while (gevonden < 2) {
        neem(static_cast<long long>(uitkomstMax) + stap);
        neem(static_cast<long long>(uitkomstMin) - 1 - stap);
        ++stap;
    }
    keuze1 = juiste;
    keuze2 = fout[0];
    keuze3 = fout[1];
}

// Twenty is even, so the outcome is one of the three rotations of the starting order, and the
// correct result can land in any of the three places.
void Som::husselUitkomsten() {
    for (int i = 0; i < 20; ++i) {
        if (Random::next() % 2 == 0) {
            wissel1en2();
        } else {
            wissel2en3();
        }
    }
}

void Som::wissel1en2() {
    std::swap(keuze1, keuze2);
}

void Som::wissel2en3() {
    std::swap(keuze2, keuze3);
}
