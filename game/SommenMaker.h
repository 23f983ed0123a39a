#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "game/LevelCatalogue.h"
#include "game/Som.h"

// Builds exercise sets: every exercise that an operation and ranges of numbers allow, and the
// set operations that thin them out and shuffle them for a level.
class SommenMaker : public engine::Ref {
public:
    static SommenMaker* create();

    SommenMaker();
    ~SommenMaker() override;
    bool init() { return true; }

    // All exercises e ∘ t with e in eersteVan … eersteTot (outer) and t in tweedeVan … tweedeTot
    // (inner) whose result lies in uitkomstMin … uitkomstMax; soort is a LevelCatalogue
    // operation. Draws no random numbers.
    static std::vector<LevelCatalogue::Fact> facts(int soort, int eersteVan, int eersteTot,
                                                   int tweedeVan, int tweedeTot, int uitkomstMin,
                                                   int uitkomstMax);
    // The same exercises, each with its texts and answer choices.
    static engine::RefVector<Som> maakSommen(int soort, int eersteVan, int eersteTot, int tweedeVan,
                                             int tweedeTot, int uitkomstMin, int uitkomstMax);

    // One exercise of a fact, with answer choices from uitkomstMin … uitkomstMax; null (logged)
    // when there is no memory for it.
    static Som* maakSom(const LevelCatalogue::Fact& fact, int uitkomstMin, int uitkomstMax);
    // The exercises of a practice round, in the order of the facts; their answer choices lie
    // around each result.
    static engine::RefVector<Som> maakSommen(const std::vector<LevelCatalogue::Fact>& facts);

    // Keeps the first of every group of exercises with the same question.
    engine::RefVector<Som> wisDubbele(engine::RefVector<Som> sommen);
    // Removes random exercises until at most aantal remain; returns a copy of the result.
    engine::RefVector<Som> keepAantal(engine::RefVector<Som>& sommen, int aantal);
    // 100 swaps of a random element with the front one.
    engine::RefVector<Som> husselSommenArray(engine::RefVector<Som> sommen);
};
