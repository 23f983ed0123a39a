/*
 * Unpacks practice answers and level exits into plain arguments for the page's history functions,
 * which answer non-zero when they take a record. Times in milliseconds travel as double, which
 * holds whole numbers exactly up to 2^53.
 */
#include "web/IndexedDbHistoryBackend.h"

#include "game/LevelCatalogue.h"

extern "C" {
int rekenHistoryAddAnswer(double answeredAt, int utcOffsetMinutes, int level, int exercise,
                          const char* operation, int first, int second, int correctResult,
                          int givenAnswer, int right, double seconds, int keypad, int practice);
int rekenHistoryAddExit(double leftAt, int utcOffsetMinutes, int level, int answered);
}

bool IndexedDbHistoryBackend::recordAnswer(const PracticeAnswer& a) {
    const char* operation = LevelCatalogue::operationName(a.operation);
    // An operation without a name is refused here, before anything reaches the page.
    if (operation == nullptr) {
        return false;
    }
    return rekenHistoryAddAnswer(static_cast<double>(a.answeredAtMillis), a.utcOffsetMinutes,
                                 a.level, a.exercise, operation, a.first, a.second, a.correctResult,
                                 a.givenAnswer, a.right ? 1 : 0, a.seconds, a.keypad ? 1 : 0,
                                 a.practice ? 1 : 0) != 0;
}

// Needs no check beforehand, as an exit carries numbers only.
bool IndexedDbHistoryBackend::recordExit(const LevelExit& e) {
    return rekenHistoryAddExit(static_cast<double>(e.leftAtMillis), e.utcOffsetMinutes, e.level,
                               e.answered) != 0;
}
