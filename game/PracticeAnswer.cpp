/*
 * Maps operation numbers to names and back through one table, which must stay in the order of the
 * numbers.
 */
#include "game/PracticeAnswer.h"

#include <cstring>

namespace {

const char* const OPERATION_NAMES[] = {"addition", "subtraction", "multiplication", "division"};

} // namespace

const char* PracticeAnswer::operationName(int operation) {
    if (operation < Addition || operation > Division) {
        return nullptr;
    }
    return OPERATION_NAMES[operation - Addition];
}

int PracticeAnswer::operationFromName(const char* name) {
    // A null name skips the loop and gives 0, as an unknown one does; the match is case-sensitive.
    for (int operation = Addition; name != nullptr && operation <= Division; ++operation) {
        if (std::strcmp(name, OPERATION_NAMES[operation - Addition]) == 0) {
            return operation;
        }
    }
    return 0;
}
