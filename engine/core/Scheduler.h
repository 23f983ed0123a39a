#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

// Per-frame functions of nodes. A function runs only while its node is in the running scene.
class Scheduler {
public:
    static Scheduler& getInstance();

    // One function per (target, key); scheduling the same key again replaces it.
    void schedule(Node* target, const std::string& key, std::function<void(float)> callback);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void update(float dt);
    void unscheduleAll();

private:
    struct Entry {
        Node* target;
        std::string key;
        std::function<void(float)> callback;
        bool removed;
    };
    void compactUnlessUpdating();

    std::vector<Entry> entries;
    bool updating = false;
};

} // namespace engine
