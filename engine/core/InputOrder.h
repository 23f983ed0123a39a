#pragma once

#include <algorithm>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Scene;

// What touches, keys and the wheel share: when a scene takes input, and the order in which its
// nodes' listeners are asked.
namespace input {

// The scene takes input only while it runs on its own: not during a transition and not while a
// replacement waits for the next frame.
bool sceneTakesInput(const Scene* scene);

// Appends the running nodes of a subtree in drawing order: children with z < 0, the node itself,
// then the other children. Listeners are asked in the reverse order, front-most first.
void appendInDrawingOrder(Node* node, std::vector<Node*>& out);

// The listeners of a scene's running nodes in drawing order, each with its node, both retained
// while the roster lives: a handler may remove its node, its listener or the whole scene.
// ListenersOf gives a node's listeners of one kind.
template <class Listener, class ListenersOf> class ListenerRoster {
public:
    struct Entry {
        Node* node;
        Listener* listener;
    };

    ListenerRoster(Node* root, ListenersOf listenersOf) : of(listenersOf) {
        std::vector<Node*> nodes;
        appendInDrawingOrder(root, nodes);
        for (Node* node : nodes) {
            for (Listener* listener : of(node)) {
                node->retain();
                listener->retain();
                entries.push_back({node, listener});
            }
        }
    }
    ~ListenerRoster() {
        for (const Entry& entry : entries) {
            entry.listener->release();
            entry.node->release();
        }
    }
    ListenerRoster(const ListenerRoster&) = delete;
    ListenerRoster& operator=(const ListenerRoster&) = delete;

    // Front-most first.
    auto frontFirst() const { return std::vector<Entry>(entries.rbegin(), entries.rend()); }
    bool stillAttached(const Entry& entry) const {
        const auto& listeners = of(entry.node);
        return entry.node->isRunning() &&
               std::find(listeners.begin(), listeners.end(), entry.listener) != listeners.end();
    }
    // The entry of a listener, or null when its node is no longer in the scene.
    const Entry* find(const Listener* listener) const {
        for (const Entry& entry : entries) {
            if (entry.listener == listener) {
                return &entry;
            }
        }
        return nullptr;
    }

private:
    ListenersOf of;
    std::vector<Entry> entries;
};

} // namespace input
} // namespace engine
