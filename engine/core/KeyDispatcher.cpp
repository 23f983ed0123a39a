/*
 * Tracks one held key at a time and the listeners that claimed it. A fresh press is offered to the
 * running scene's listeners front to back, and those whose handler returns true become claimants,
 * retained until the key is let go. Repeats, the release and a cancel then go to the claimants
 * alone. Handlers may change the scene, so its state is checked again before each call.
 */
#include "engine/core/KeyDispatcher.h"

#include <functional>

#include "engine/base/Log.h"
#include "engine/core/InputOrder.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

const std::vector<KeyListener*>& keyListenersOf(const Node* node) {
    return node->getKeyListeners();
}

using KeyRoster = input::ListenerRoster<KeyListener, decltype(&keyListenersOf)>;

void releaseAll(std::vector<KeyListener*>& listeners) {
    std::vector<KeyListener*> old;
    // Emptied before releasing, since a release can destroy a listener and run code that comes
    // back to this list.
    old.swap(listeners);
    for (KeyListener* listener : old) {
        listener->release();
    }
}

} // namespace

KeyDispatcher& KeyDispatcher::getInstance() {
    static KeyDispatcher dispatcher;
    return dispatcher;
}

KeyDispatcher::~KeyDispatcher() {
    reset();
}

// Forgets the held key silently: claimants are released without hearing an up or a cancel.
void KeyDispatcher::reset() {
    held.clear();
    releaseAll(claimants);
}

bool KeyDispatcher::keyDown(const std::string& name, bool repeat) {
    if (!KeyEvent::isKnownName(name)) {
        return false;
    }
    // A second press of the held key counts as a repeat whatever the flag says, and goes to no new
    // listener.
    if (!held.empty() && held == name) {
        deliver(KeyEvent(name, KeyEvent::Phase::Repeat), claimants, Delivery::Repeat);
        return false;
    }
    // A repeat of a key that is not held, such as one nobody claimed, must not pass for a fresh
    // press.
    if (repeat) {
        return false;
    }
    // Pressing B while A is held first sends A's claimants its release, then offers B.
    if (!held.empty()) {
        letGo(Delivery::Release);
    }
    Scene* scene = SceneManager::getInstance().getRunningScene();
    if (!input::sceneTakesInput(scene)) {
        log("KeyDispatcher: %s dropped, no scene takes keys now", name.c_str());
        return false;
    }
    log("KeyDispatcher: %s", name.c_str());

    // Keeps the scene alive while handlers run, as one may replace it.
    scene->retain();
    const KeyEvent event(name, KeyEvent::Phase::Down);
    std::vector<KeyListener*> taken;
    {
        KeyRoster roster(scene, &keyListenersOf);
        for (const KeyRoster::Entry& entry : roster.frontFirst()) {
            // An earlier handler may have started a scene change; the listeners behind it are then
            // not asked.
            if (!input::sceneTakesInput(scene)) {
                break;
            }
            // The roster is a snapshot, so a listener removed or disabled by an earlier handler is
            // skipped here.
            if (!roster.stillAttached(entry) || !entry.listener->isEnabled()) {
                continue;
            }
            // A copy: the handler may replace its own function.
            std::function<bool(const KeyEvent&)> down = entry.listener->onKeyDown;
            if (!down || !down(event)) {
                continue;
            }
            // The roster drops its own references at the end of this block, so a claimant needs
            // one more.
            entry.listener->retain();
            taken.push_back(entry.listener);
            if (entry.listener->isSwallowKeys()) {
                break;
            }
        }
    }
    scene->release();
    if (taken.empty() || !held.empty()) {
        releaseAll(taken);
        return !taken.empty();
    }
    held = name;
    claimants.swap(taken);
    return true;
}

void KeyDispatcher::keyUp(const std::string& name) {
    // The release of a key that is no longer held is ignored: after A then B, letting go of A does
    // nothing.
    if (!held.empty() && held == name) {
        letGo(Delivery::Release);
    }
}

void KeyDispatcher::cancel() {
    if (!held.empty()) {
        letGo(Delivery::Cancel);
    }
}

void KeyDispatcher::letGo(Delivery delivery) {
    // Taken out first: a handler may press another key.
    const KeyEvent event(held, KeyEvent::Phase::Up);
    std::vector<KeyListener*> letting;
    letting.swap(claimants);
    held.clear();
    deliver(event, letting, delivery);
    releaseAll(letting);
}

void KeyDispatcher::deliver(const KeyEvent& event, const std::vector<KeyListener*>& to,
                            Delivery delivery) {
    Scene* scene = SceneManager::getInstance().getRunningScene();
    if (scene == nullptr || to.empty()) {
        return;
    }
    scene->retain();
    {
        // Built anew for each delivery, so claimants are matched against the scene running now,
        // not the one that saw the press.
        KeyRoster roster(scene, &keyListenersOf);
        for (KeyListener* claimant : to) {
            // Claimants whose node left the running scene hear nothing more.
            const KeyRoster::Entry* entry = roster.find(claimant);
            if (entry == nullptr || !roster.stillAttached(*entry)) {
                continue;
            }
            Delivery now = delivery;
            // Checked for each claimant: if the first one's handler starts a scene change, the
            // rest hear a cancel instead of a release, so they do not act on it.
            if (!input::sceneTakesInput(scene) && now == Delivery::Release) {
                now = Delivery::Cancel;
            }
            std::function<void(const KeyEvent&)> handler =
                now == Delivery::Repeat    ? claimant->onKeyRepeat
                : now == Delivery::Release ? claimant->onKeyUp
                                           : claimant->onKeyCancelled;
            if (handler) {
                handler(event);
            }
        }
    }
    scene->release();
}

} // namespace engine
