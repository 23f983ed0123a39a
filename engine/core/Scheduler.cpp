/*
 * Keeps one list of per-frame functions and calls them in the order they were scheduled. Removal
 * only marks an entry, and the marked ones are erased once no update is walking the list. That
 * lets a callback schedule or unschedule freely, itself included.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

Scheduler& Scheduler::getInstance() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::schedule(Node* target, const std::string& key,
                         std::function<void(float)> callback) {
    unschedule(target, key);
    entries.push_back({target, key, std::move(callback), false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Entry& entry : entries) {
        if (entry.target == target && entry.key == key) {
            entry.removed = true;
        }
    }
    compactUnlessUpdating();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Entry& entry : entries) {
        if (entry.target == target) {
            entry.removed = true;
        }
    }
    compactUnlessUpdating();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.target == target && e.key == key && !e.removed;
    });
}

void Scheduler::update(float dt) {
    updating = true;
    // The count is fixed up front: a function scheduled by a callback first runs in the next
    // update. Nothing is erased meanwhile, so the indexes stay valid.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A node outside the running scene keeps its entry and is merely skipped until it runs
        // again.
        if (entries[i].removed || !entries[i].target->isRunning()) {
            continue;
        }
        // A copy: the callback may schedule more functions and move the vector.
        std::function<void(float)> callback = entries[i].callback;
        Node* target = entries[i].target;
        // The callback may drop the last other reference to its node; this one keeps the node
        // alive until the call returns.
        target->retain();
        callback(dt);
        target->release();
    }
    updating = false;
    compactUnlessUpdating();
}

void Scheduler::unscheduleAll() {
    for (Entry& entry : entries) {
        entry.removed = true;
    }
    compactUnlessUpdating();
}

void Scheduler::compactUnlessUpdating() {
    if (updating) {
        return;
    }
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
        entries.end());
}

} // namespace engine
