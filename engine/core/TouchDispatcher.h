#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class Scene;
class Touch;
class TouchListener;

// The host's entry for touches. Points arrive in frame pixels (origin top left) and are
// converted to design units with the running view; with no view set they are taken as design
// units already, which lets engine code without a host feed touches directly.
//
// A new touch is offered to the listeners of the running scene front-most first: the reverse
// of drawing order, where a node's listeners sit above its own drawing and below its children
// with z >= 0, and a node's later listener above its earlier one. Visibility does not hide a
// listener; listeners that care (menus) check it. A disabled listener is not offered new touches.
// A claiming listener keeps the touch's moved, ended and cancelled calls; a swallowing claim
// stops the touch there, any other answer lets it go on to the listeners behind.
//
// While the running scene is a transition, or a replacement scene is pending, no touch reaches
// a scene: new touches are dropped and claimed ones are cancelled. A touch that begins outside
// the frame is dropped; a claimed touch that moves outside it keeps its last place, and one
// that is released outside it is cancelled, so nothing fires on a release off screen.
class TouchDispatcher {
public:
    static TouchDispatcher& getInstance();

    void touchBegan(int id, Vec2 framePixel);
    void touchMoved(int id, Vec2 framePixel);
    void touchEnded(int id, Vec2 framePixel);
    void touchCancelled(int id, Vec2 framePixel);

    // Touches with at least one claimant still being followed.
    std::size_t getTrackedTouchCount() const { return tracked.size(); }
    // Forgets every touch without calling anyone (tests, host shutdown).
    void reset();

    ~TouchDispatcher();

private:
    enum class Phase { Moved, Ended, Cancelled };

    // Between calls only the listener is held: a claimant's node is found again in the running
    // scene by the listener it holds, so the dispatcher never keeps a scene alive.
    struct TrackedTouch {
        std::shared_ptr<Touch> touch;
        std::vector<TouchListener*> claimants;
    };

    TouchDispatcher() = default;

    bool convert(Vec2 framePixel, Vec2& design) const;
    void dispatch(int id, Vec2 framePixel, Phase phase);
    // Calls the claimants still in the running scene; true when the touch is over for all.
    bool deliver(TrackedTouch& entry, Phase phase);
    static void releaseClaimants(TrackedTouch& entry);

    std::map<int, TrackedTouch> tracked;
};

} // namespace engine
