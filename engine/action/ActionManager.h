#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs the actions of all nodes; stepped once per frame by the scene manager.
class ActionManager {
public:
    static ActionManager& getInstance();

    // Retains the action and starts it on the target.
    void addAction(Action* action, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void update(float dt);
    // Drops every action (tests).
    void removeAllActions();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool removed;
    };
    void markRemoved(Entry& entry);
    void compactUnlessUpdating();

    std::vector<Entry> entries;
    // Actions not yet removed, by target: most nodes end with none, and need no scan then.
    std::unordered_map<const Node*, std::size_t> liveByTarget;
    bool updating = false;
};

} // namespace engine
