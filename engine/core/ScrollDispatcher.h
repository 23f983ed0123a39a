#pragma once

namespace engine {

// The host's entry for the mouse wheel. A turn is offered to the scroll listeners of the running
// scene front-most first, as keys are, until one uses it; while the scene takes no input (a
// transition, a pending replacement) it is dropped.
class ScrollDispatcher {
public:
    static ScrollDispatcher& getInstance();

    // Notches as ScrollEvent counts them; true when a listener used the turn.
    bool scroll(float notches);

private:
    ScrollDispatcher() = default;
};

} // namespace engine
