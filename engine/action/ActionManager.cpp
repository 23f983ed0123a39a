/*
 * Keeps a flat list of retained actions with their targets and steps them in the order they were
 * added. Removal has two phases: markRemoved() stops the action and lowers its target's live count
 * at once, while compactUnlessUpdating() later erases the entry and gives up the reference. The
 * split lets callbacks remove actions in the middle of update().
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"

namespace engine {

ActionManager& ActionManager::getInstance() {
    static ActionManager manager;
    return manager;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    action->retain();
    // Listed and counted before it starts, so a removal made during the start would find it.
    entries.push_back({action, target, false});
    ++liveByTarget[target];
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) {
        return;
    }
    // Set before stop(), so a nested removal of the same entry returns early and the count drops
    // only once.
    entry.removed = true;
    if (auto live = liveByTarget.find(entry.target);
        live != liveByTarget.end() && --live->second == 0) {
        liveByTarget.erase(live);
    }
    entry.action->stop();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (liveByTarget.find(target) == liveByTarget.end()) {
        return;
    }
    for (Entry& entry : entries) {
        if (entry.target == target) {
            markRemoved(entry);
        }
    }
    compactUnlessUpdating();
}

void ActionManager::removeAction(Action* action) {
    for (Entry& entry : entries) {
        if (entry.action == action) {
            markRemoved(entry);
        }
    }
    compactUnlessUpdating();
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const auto live = liveByTarget.find(target);
    return live != liveByTarget.end() ? live->second : 0;
}

void ActionManager::update(float dt) {
    // While this is set, removals only mark entries: indices stay fixed, and a stepped action
    // keeps its reference until the compaction after the loop.
    updating = true;
    // Actions added during the loop start stepping next frame.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].removed) {
            continue;
        }
        Action* action = entries[i].action;
        action->step(dt);
        // The step may have removed actions or added entries (which can move the vector).
        if (!entries[i].removed && action->isDone()) {
            markRemoved(entries[i]);
        }
    }
    updating = false;
    compactUnlessUpdating();
}

void ActionManager::removeAllActions() {
    for (Entry& entry : entries) {
        markRemoved(entry);
    }
    compactUnlessUpdating();
}

void ActionManager::compactUnlessUpdating() {
    if (updating) {
        return;
    }
    std::vector<Action*> finished;
    for (const Entry& entry : entries) {
        if (entry.removed) {
            // One pointer per entry, so an action added twice gives back both retains.
            finished.push_back(entry.action);
        }
    }
    if (finished.empty()) {
        return;
    }
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
        entries.end());
    // Released last: destroying an action may destroy nodes that remove more actions.
    for (Action* action : finished) {
        action->release();
    }
}

} // namespace engine
