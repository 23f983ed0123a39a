/*
 * Holds the table of what each level asks and answers lookups on it, along with the storage keys
 * and the operation names. level() finds the row that contains a level number, and facts() passes
 * that row's ranges to SommenMaker, which makes the exercises. The table is checked while
 * compiling, so a gap, an overlap or a missing row stops the build instead of giving a level
 * without exercises. All of it is constant, so no call depends on an earlier one.
 */
#include "game/LevelCatalogue.h"

#include <cstring>
#include <iterator>

#include "game/SommenMaker.h"

namespace {

// A run of levels that ask the same.
struct LevelRij {
    // Both ends belong to the run: the row 9 to 12 serves four levels.
    int eersteLevel;
    int laatsteLevel;
    LevelCatalogue::Level vraag;
};

constexpr int kPlus = LevelCatalogue::Addition;
constexpr int kMin = LevelCatalogue::Subtraction;
constexpr int kKeer = LevelCatalogue::Multiplication;
constexpr int kDeel = LevelCatalogue::Division;

// One row per pair of levels (four for 9 to 12). A child first meets most tables in table
// order, then shuffled; the answer mode follows from the level number, not from the row.
// clang-format off
constexpr LevelRij kLevelRijen[] = {
    {1, 2, {kPlus, 1, 5, 1, 5, 1, 5, true}},
    {3, 4, {kPlus, 1, 8, 1, 8, 1, 9, true}},
    {5, 6, {kPlus, 10, 10, 1, 10, 11, 20, true}},
    {7, 8, {kPlus, 10, 19, 1, 9, 11, 20, true}},
    {9, 12, {kPlus, 1, 19, 1, 19, 2, 19, true}},
    {13, 14, {kMin, 2, 9, 1, 8, 1, 8, true}},
    {15, 16, {kMin, 12, 19, 1, 8, 11, 18, true}},
    {17, 18, {kMin, 12, 19, 12, 18, 1, 9, true}},
    {19, 20, {kMin, 12, 19, 1, 18, 1, 9, true}},
    {21, 22, {kKeer, 1, 10, 1, 1, 1, 10, false}},
    {23, 24, {kKeer, 1, 10, 1, 1, 1, 10, true}},
    {25, 26, {kKeer, 1, 10, 2, 2, 1, 20, false}},
    {27, 28, {kKeer, 1, 10, 2, 2, 1, 20, true}},
    {29, 30, {kKeer, 1, 10, 3, 3, 3, 30, false}},
    {31, 32, {kKeer, 1, 10, 3, 3, 3, 30, true}},
    {33, 34, {kKeer, 1, 10, 4, 4, 4, 40, false}},
    {35, 36, {kKeer, 1, 10, 4, 4, 4, 48, true}},
    {37, 38, {kKeer, 1, 10, 5, 5, 5, 55, false}},
    {39, 40, {kKeer, 1, 10, 5, 5, 5, 55, true}},
    {41, 42, {kKeer, 1, 10, 6, 6, 6, 66, false}},
    {43, 44, {kKeer, 1, 10, 6, 6, 6, 66, true}},
    {45, 46, {kKeer, 1, 10, 7, 7, 5, 77, false}},
    {47, 48, {kKeer, 1, 10, 7, 7, 7, 77, true}},
    {49, 50, {kKeer, 1, 10, 8, 8, 8, 88, false}},
    {51, 52, {kKeer, 1, 10, 8, 8, 8, 88, true}},
    {53, 54, {kKeer, 1, 10, 9, 9, 9, 99, false}},
    {55, 56, {kKeer, 1, 10, 9, 9, 9, 99, true}},
    {57, 58, {kKeer, 1, 10, 10, 10, 10, 100, false}},
    {59, 60, {kKeer, 1, 10, 10, 10, 10, 100, true}},
    {61, 62, {kKeer, 1, 10, 11, 11, 8, 110, false}},
    {63, 64, {kKeer, 1, 10, 11, 11, 10, 110, true}},
    {65, 66, {kDeel, 1, 10, 1, 1, 1, 10, true}},
    {67, 68, {kDeel, 1, 10, 1, 1, 1, 10, true}},
    {69, 70, {kDeel, 2, 20, 2, 2, 1, 10, false}},
    {71, 72, {kDeel, 2, 20, 2, 2, 1, 10, true}},
    {73, 74, {kDeel, 3, 30, 3, 3, 1, 10, false}},
    {75, 76, {kDeel, 3, 30, 3, 3, 1, 10, true}},
    {77, 78, {kDeel, 4, 40, 4, 4, 1, 10, false}},
    {79, 80, {kDeel, 4, 40, 4, 4, 1, 10, true}},
    {81, 82, {kDeel, 5, 50, 5, 5, 1, 10, true}},
    {83, 84, {kDeel, 6, 60, 6, 6, 1, 10, true}},
    {85, 86, {kDeel, 7, 70, 7, 7, 1, 10, true}},
    {87, 88, {kDeel, 8, 80, 8, 8, 1, 10, true}},
    {89, 90, {kDeel, 9, 90, 9, 9, 1, 10, true}},
};
// clang-format on

constexpr bool rijenSluitenAaneen() {
    // The level the next row has to start with: after the row 9 to 12 it is 13.
    int volgende = 1;
    for (const LevelRij& rij : kLevelRijen) {
        // A later start is a gap and an earlier one an overlap; a row that ends before it starts
        // is refused too.
        if (rij.eersteLevel != volgende || rij.laatsteLevel < rij.eersteLevel) {
            return false;
        }
        volgende = rij.laatsteLevel + 1;
    }
    // The last row must end at exactly LEVEL_COUNT, so raising that constant without adding rows
    // fails here.
    return volgende == LevelCatalogue::LEVEL_COUNT + 1;
}
// The row of four leaves 86 levels in pairs: 43 rows, and 44 with that one. Splitting or joining
// rows means changing this number as well.
static_assert(std::size(kLevelRijen) == 44,
              "one row per pair of levels, four levels in the row of 9 to 12");
static_assert(rijenSluitenAaneen(), "the rows cover every level once, in order");

// In the order of the Operation codes, since a name is found at code - 1.
const char* const OPERATION_NAMES[] = {"addition", "subtraction", "multiplication", "division"};

} // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
// Levels 9 to 12 all get the same address, so it does not tell levels apart.
const LevelCatalogue::Level* LevelCatalogue::level(int level) {
    for (const LevelRij& rij : kLevelRijen) {
        if (level >= rij.eersteLevel && level <= rij.laatsteLevel) {
            return &rij.vraag;
        }
    }
    return nullptr;
}

std::vector<LevelCatalogue::Fact> LevelCatalogue::facts(int level) {
    const Level* vraag = LevelCatalogue::level(level);
    if (vraag == nullptr) {
        return {};
    }
    // The shuffled flag is not passed on: levels 21 and 23 differ only in that flag and so ask for
    // facts with the same ranges.
    return SommenMaker::facts(vraag->operation, vraag->firstFrom, vraag->firstTo, vraag->secondFrom,
                              vraag->secondTo, vraag->resultMin, vraag->resultMax);
}

// Level 1 is stored under "highscore0" and level 90 under "highscore89". The number is not
// checked, so the caller must pass an existing level.
std::string LevelCatalogue::highScoreKey(int level) {
    return HIGH_SCORE_KEY_PREFIX + std::to_string(level - 1);
}

std::string LevelCatalogue::starsKey(int level) {
    return STARS_KEY_PREFIX + std::to_string(level - 1);
}

const char* LevelCatalogue::operationName(int operation) {
    // The check comes before the lookup because any other code would index outside the four names.
    if (operation < Addition || operation > Division) {
        return nullptr;
    }
    return OPERATION_NAMES[operation - Addition];
}

int LevelCatalogue::operationFromName(const char* name) {
    // A null name skips the loop and gives 0, which is no operation's code. The match is exact,
    // capitals included.
    for (int operation = Addition; name != nullptr && operation <= Division; ++operation) {
        if (std::strcmp(name, OPERATION_NAMES[operation - Addition]) == 0) {
            return operation;
        }
    }
    return 0;
}
