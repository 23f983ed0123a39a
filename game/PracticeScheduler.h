#pragma once

#include <cstdint>
#include <vector>

#include "engine/services/WallClock.h"
#include "game/LevelCatalogue.h"
#include "game/PracticeAnswer.h"

// Which facts a practice round asks, by spaced repetition over the child's own answers. Each
// fact (operation and both operands) sits in a box from 1 to 5, worked out afresh from the
// history every time: there is no second store to keep in step with it.
class PracticeScheduler {
public:
    static constexpr int ROUND_SIZE = 10;
    static constexpr int BOX_COUNT = 5;
    // A fact in the last box counts as learnt.
    static constexpr int LEARNT_BOX = BOX_COUNT;
    // A right answer within this time moves a fact up a box; a slower one keeps it.
    static constexpr double TARGET_SECONDS = 5.0;
    // Days from a fact's last answer until it is due again, by box.
    static constexpr int DUE_AFTER_DAYS[BOX_COUNT] = {0, 1, 3, 7, 14};

    struct FactBox {
        LevelCatalogue::Fact fact;
        int box = 1;
        std::int64_t lastSeenMillis = 0;
        // The local day of the last answer plus the box's wait (days since 1970).
        int dueDay = 0;
    };

    // Every answered fact with its box, in the order first answered. Answers oldest first; the
    // fact's result is the one last recorded.
    static std::vector<FactBox> boxes(const std::vector<PracticeAnswer>& answers);

    // Up to ten facts of the levels 1 … unlockLevel, none twice: the due ones (lowest box,
    // then longest overdue), then those never answered (in catalogue order), then the least
    // recently seen. Empty when nothing is due and nothing is new.
    static std::vector<LevelCatalogue::Fact> chooseRound(const std::vector<PracticeAnswer>& answers,
                                                         int unlockLevel, engine::WallTime now);

    // The local day (days since 1970) of a moment.
    static int localDay(std::int64_t unixMillis, int utcOffsetMinutes);
    // The box after one more answer; a fact never answered is taken to be in box 1.
    static int nextBox(int box, bool right, double seconds);
};
