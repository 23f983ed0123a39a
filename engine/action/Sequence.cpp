/*
 * Lays the parts end to end on one time line and walks along it with a cursor, current, that moves
 * only forward until the next start. update() turns t into seconds, finishes each part whose end
 * has been passed and shows the one it lands in. A part is started only after the one before has
 * shown its end value and stopped.
 */
#include "engine/action/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(std::initializer_list<ActionInterval*> actions) {
    return createAutoreleased<Sequence>(actions);
}

Sequence* Sequence::createWithTwoActions(ActionInterval* first, ActionInterval* second) {
    return create({first, second});
}

bool Sequence::init(std::initializer_list<ActionInterval*> actions) {
    if (actions.size() == 0) {
        logWarning("Sequence: no actions given");
        return false;
    }
    // Checked before the loop, so a refused list retains nothing.
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        logWarning("Sequence: an action is missing");
        return false;
    }
    float total = 0;
    for (ActionInterval* action : actions) {
        action->retain();
        parts.push_back(action);
        // Parts of 1, 0 and 2 seconds start at 0, 1 and 1; the total is 3.
        partStarts.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    for (ActionInterval* part : parts) {
        part->release();
    }
}

void Sequence::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    currentStarted = false;
    startPart(0);
}

void Sequence::startPart(std::size_t index) {
    current = index;
    currentStarted = false;
    if (current < parts.size()) {
        parts[current]->startWithTarget(target);
        currentStarted = true;
    }
}

void Sequence::finishCurrentPart() {
    ActionInterval* part = parts[current];
    part->update(1.0f);
    if (target == nullptr) {
        return; // the part's callback stopped this sequence
    }
    part->stop();
    startPart(current + 1);
}

void Sequence::stop() {
    if (currentStarted && current < parts.size()) {
        // Cleared first, so a nested stop() does not stop the part twice.
        currentStarted = false;
        parts[current]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Tested on t itself, so rounding in the summed times cannot leave the last part unfinished.
    const bool atEnd = t >= 1.0f;
    const float time = t * getDuration();
    while (target != nullptr && current < parts.size()) {
        ActionInterval* part = parts[current];
        const float partStart = partStarts[current];
        const float partDuration = part->getDuration();
        // With parts of 1, 0 and 2 seconds, t = 0.5 is 1.5 seconds: the first two finish and the
        // third shows 0.25.
        if (atEnd || time >= partStart + partDuration) {
            finishCurrentPart();
            continue;
        }
        // time < partStart + partDuration, so partDuration > 0 here.
        part->update(std::clamp((time - partStart) / partDuration, 0.0f, 1.0f));
        return;
    }
}

} // namespace engine
