#pragma once

#include <string>
#include <vector>

namespace engine {

class KeyEvent;
class KeyListener;

// The host's entry for keys, by the engine's key names (KeyEvent); other names are dropped.
//
// A key going down is offered to the key listeners of the running scene front-most first, as a
// touch is (TouchDispatcher); a listener that takes it hears its repeats and its release, and a
// swallowing one stops it there. One key at a time, as the game's buttons take one finger: a key
// that goes down while a taken one is still held releases that one first, so quick typing
// counts in order. A second down of the held key is a repeat, and a repeat of a key nobody took
// does nothing.
//
// While the running scene is a transition, or a replacement is pending, no key reaches a scene:
// new keys are dropped, and a held key that comes up is cancelled instead, so nothing fires.
class KeyDispatcher {
public:
    static KeyDispatcher& getInstance();

    // repeat: the platform's auto-repeat. True when a listener took the key.
    bool keyDown(const std::string& name, bool repeat = false);
    void keyUp(const std::string& name);
    // The window lost the keyboard: a held key lets go without acting.
    void cancel();
    // Forgets the held key without calling anyone (tests, host shutdown).
    void reset();

    // The key taken and still down, or empty.
    const std::string& getHeldKey() const { return held; }

    ~KeyDispatcher();

private:
    enum class Delivery { Repeat, Release, Cancel };

    KeyDispatcher() = default;
    void letGo(Delivery delivery);
    // Calls the claimants still in the running scene.
    static void deliver(const KeyEvent& event, const std::vector<KeyListener*>& to,
                        Delivery delivery);

    std::string held;
    std::vector<KeyListener*> claimants;
};

} // namespace engine
