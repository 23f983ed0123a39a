/*
 * Replays the answer history into one box and due day per fact, then fills a round from the facts
 * of the unlocked levels. Facts are matched by operation and both operands, never by result. Days
 * are local days, worked out with the UTC offset stored with each answer, so a child's evening and
 * next morning count as different days wherever they were played.
 */
#include "game/PracticeScheduler.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::int64_t MILLIS_PER_DAY = 24LL * 60 * 60 * 1000;

struct FactKey {
    int operation;
    int first;
    int second;
    bool operator==(const FactKey&) const = default;
};

struct FactKeyHash {
    // Multiplying between the fields makes their order count, as 3 × 4 and 4 × 3 are separate
    // facts.
    std::size_t operator()(const FactKey& k) const {
        std::uint64_t h = static_cast<std::uint32_t>(k.operation);
        h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.first);
        h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint32_t>(k.second);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

FactKey keyOf(const LevelCatalogue::Fact& f) {
    return {f.operation, f.first, f.second};
}

// The distinct facts of levels 1 … unlockLevel in catalogue order.
std::vector<LevelCatalogue::Fact> unlockedFacts(int unlockLevel) {
    std::vector<LevelCatalogue::Fact> facts;
    // A fact that several levels share keeps the place of its first level.
    std::unordered_set<FactKey, FactKeyHash> seen;
    const int last = std::min(unlockLevel, LevelCatalogue::LEVEL_COUNT);
    for (int level = 1; level <= last; ++level) {
        for (const LevelCatalogue::Fact& fact : LevelCatalogue::facts(level)) {
            if (seen.insert(keyOf(fact)).second) {
                facts.push_back(fact);
            }
        }
    }
    return facts;
}

// Lowest box first, then the longest overdue, then the longest unseen.
bool morePressing(const PracticeScheduler::FactBox& a, const PracticeScheduler::FactBox& b) {
    // A fact in box 1 due on day 100 goes before one in box 2 due on day 90: the box outweighs the
    // delay.
    if (a.box != b.box) {
        return a.box < b.box;
    }
    if (a.dueDay != b.dueDay) {
        return a.dueDay < b.dueDay;
    }
    return a.lastSeenMillis < b.lastSeenMillis;
}

} // namespace

int PracticeScheduler::localDay(std::int64_t unixMillis, int utcOffsetMinutes) {
    // The offset is added first: 23:30 UTC on day 0 at +60 minutes is 88,200,000 ms, which falls
    // on day 1.
    const std::int64_t local = unixMillis + static_cast<std::int64_t>(utcOffsetMinutes) * 60000;
    // Floor division: a moment before 1970 still falls on its own day.
    std::int64_t day = local / MILLIS_PER_DAY;
    // Integer division rounds towards zero, so -1 ms gives day 0 with remainder -1 and is
    // corrected to day -1.
    if (local % MILLIS_PER_DAY < 0) {
        --day;
    }
    return static_cast<int>(day);
}

int PracticeScheduler::nextBox(int box, bool right, double seconds) {
    // From box 2, a right answer in 4 s gives box 3, one in 8 s stays in 2, and a wrong one falls
    // to 1. Exactly 5 s still counts as fast, and box 5 is the ceiling.
    if (!right) {
        return 1;
    }
    if (seconds <= TARGET_SECONDS) {
        return std::min(box + 1, BOX_COUNT);
    }
    return box;
}

std::vector<PracticeScheduler::FactBox>
PracticeScheduler::boxes(const std::vector<PracticeAnswer>& answers) {
    std::vector<FactBox> found;
    // Holds positions in the list, not pointers, because the list moves its elements as it grows.
    std::unordered_map<FactKey, std::size_t, FactKeyHash> index;
    index.reserve(2048);
    for (const PracticeAnswer& a : answers) {
        const auto [place, isNew] =
            index.try_emplace({a.operation, a.first, a.second}, found.size());
        if (isNew) {
            found.push_back({{a.operation, a.first, a.second, a.correctResult}, 1, 0, 0});
        }
        FactBox& fact = found[place->second];
        // The result and the time are updated even when the box is kept below, so the last
        // sighting stays true.
        fact.fact.result = a.correctResult;
        fact.lastSeenMillis = a.answeredAtMillis;
        const int day = localDay(a.answeredAtMillis, a.utcOffsetMinutes);
        // A right answer before the fact is due again (a level replayed the same day) proves
        // nothing new: the box and its due day stay, so no fact is learnt in one sitting.
        if (!isNew && a.right && day < fact.dueDay) {
            continue;
        }
        // Fast right answers on days 100, 100 and 101: the first gives box 2, due on 101; the
        // second is skipped; the third gives box 3, due on 104. A wrong answer on 102 is not
        // skipped and gives box 1, due that same day.
        fact.box = nextBox(isNew ? 1 : fact.box, a.right, a.seconds);
        fact.dueDay = day + DUE_AFTER_DAYS[fact.box - 1];
    }
    return found;
}

std::vector<LevelCatalogue::Fact>
PracticeScheduler::chooseRound(const std::vector<PracticeAnswer>& answers, int unlockLevel,
                               engine::WallTime now) {
    // Level 1 counts as unlocked even when the store reports less.
    const std::vector<LevelCatalogue::Fact> unlocked = unlockedFacts(std::max(unlockLevel, 1));
    std::unordered_map<FactKey, std::size_t, FactKeyHash> answered;
    const std::vector<FactBox> all = boxes(answers);
    for (std::size_t i = 0; i < all.size(); ++i) {
        answered.emplace(keyOf(all[i].fact), i);
    }
    const int today = localDay(now.unixMillis, now.utcOffsetMinutes);
    std::vector<FactBox> due;
    std::vector<FactBox> notDue;
    std::vector<LevelCatalogue::Fact> fresh;
    // Walking the unlocked facts, not the answers, leaves out answered facts of levels that are
    // still locked.
    for (const LevelCatalogue::Fact& fact : unlocked) {
        const auto found = answered.find(keyOf(fact));
        if (found == answered.end()) {
            fresh.push_back(fact);
            continue;
        }
        FactBox box = all[found->second];
        box.fact = fact; // the catalogue's result, whatever was recorded
        (box.dueDay <= today ? due : notDue).push_back(box);
    }
    std::vector<LevelCatalogue::Fact> round;
    // Facts that are not yet due only fill up a round; they never start one.
    if (due.empty() && fresh.empty()) {
        return round;
    }
    // Stable, so facts that tie stay in catalogue order.
    std::stable_sort(due.begin(), due.end(), morePressing);
    std::stable_sort(notDue.begin(), notDue.end(), [](const FactBox& a, const FactBox& b) {
        return a.lastSeenMillis < b.lastSeenMillis;
    });
    // Ignores facts once the round is full, so the order of the three loops is the priority: 4 due
    // and 3 new facts leave room for 3 that are not yet due.
    auto take = [&round](const LevelCatalogue::Fact& fact) {
        if (round.size() < static_cast<std::size_t>(ROUND_SIZE)) {
            round.push_back(fact);
        }
    };
    for (const FactBox& box : due) {
        take(box.fact);
    }
    for (const LevelCatalogue::Fact& fact : fresh) {
        take(fact);
    }
    for (const FactBox& box : notDue) {
        take(box.fact);
    }
    return round;
}
