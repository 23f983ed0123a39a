/*
 * Follows touches by id from their first contact to their end. A new touch is converted to design
 * units and offered from front to back, and the listeners that claim it are retained in the
 * tracked map. Later calls take the entry out of the map, find the claimants again in the running
 * scene, call them, and put the entry back only if the touch goes on. Handlers may change scenes,
 * listeners or the dispatcher itself, so references are held around the calls and attachment is
 * checked before each one.
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/InputOrder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchListener.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Pairs a listener with the node it was found on, because attachment is checked through the node.
struct Candidate {
    Node* node;
    TouchListener* listener;
};

bool sceneTakesTouches(const Scene* scene) {
    return input::sceneTakesInput(scene);
}

bool holdsListener(const Node* node, const TouchListener* listener) {
    const auto& listeners = node->getTouchListeners();
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

// The listeners of a subtree in drawing order.
void collectInDrawingOrder(Node* root, std::vector<Candidate>& out) {
    std::vector<Node*> nodes;
    input::appendInDrawingOrder(root, nodes);
    for (Node* node : nodes) {
        for (TouchListener* listener : node->getTouchListeners()) {
            out.push_back({node, listener});
        }
    }
}

// Must be matched by releaseAll on the same unchanged list; in between, handlers can detach nodes
// and listeners without leaving dangling pointers.
void retainAll(const std::vector<Candidate>& candidates) {
    for (const Candidate& c : candidates) {
        c.node->retain();
        c.listener->retain();
    }
}

void releaseAll(const std::vector<Candidate>& candidates) {
    for (const Candidate& c : candidates) {
        c.listener->release();
        c.node->release();
    }
}

// A handler may have removed its node, its listener or the whole scene in the meantime.
bool stillAttached(const Candidate& c) {
    return c.node->isRunning() && holdsListener(c.node, c.listener);
}

} // namespace

TouchDispatcher& TouchDispatcher::getInstance() {
    static TouchDispatcher dispatcher;
    return dispatcher;
}

TouchDispatcher::~TouchDispatcher() {
    reset();
}

void TouchDispatcher::reset() {
    // The map is emptied before anything is released, so a destructor that calls back into the
    // dispatcher finds no half-released entries.
    std::map<int, TrackedTouch> old;
    old.swap(tracked);
    for (auto& [id, entry] : old) {
        releaseClaimants(entry);
    }
}

void TouchDispatcher::releaseClaimants(TrackedTouch& entry) {
    std::vector<TouchListener*> claimants;
    // Emptying the entry first makes a second call on it do nothing, so a reference is not given
    // back twice.
    claimants.swap(entry.claimants);
    for (TouchListener* listener : claimants) {
        listener->release();
    }
}

bool TouchDispatcher::convert(Vec2 framePixel, Vec2& design) const {
    const SceneManager& manager = SceneManager::getInstance();
    const View* view = manager.getView();
    // Without a view the design size is the limit and the point passes through unchanged. The
    // edges count as inside: with 320 x 480, a point at (320, 480) is accepted and one at (320.5,
    // 480) is not.
    const Size bounds = view != nullptr ? view->getFrameSize() : manager.getWinSize();
    // Written so that NaN coordinates fail too.
    const bool inside = framePixel.x >= 0 && framePixel.x <= bounds.width && framePixel.y >= 0 &&
                        framePixel.y <= bounds.height;
    if (!inside) {
        return false;
    }
    design = view != nullptr ? view->frameToDesign(framePixel) : framePixel;
    return true;
}

void TouchDispatcher::touchBegan(int id, Vec2 framePixel) {
    if (auto lost = tracked.find(id); lost != tracked.end()) {
        // The host never ended the previous touch with this id: end it before starting anew.
        TrackedTouch entry = std::move(lost->second);
        tracked.erase(lost);
        deliver(entry, Phase::Cancelled);
        releaseClaimants(entry);
    }
    Vec2 design;
    if (!convert(framePixel, design)) {
        log("TouchDispatcher: touch %d at (%g, %g) is outside the frame, dropped", id,
            static_cast<double>(framePixel.x), static_cast<double>(framePixel.y));
        return;
    }
    Scene* scene = SceneManager::getInstance().getRunningScene();
    if (!sceneTakesTouches(scene)) {
        log("TouchDispatcher: touch %d dropped, no scene takes touches now", id);
        return;
    }

    scene->retain();
    std::vector<Candidate> candidates;
    collectInDrawingOrder(scene, candidates);
    retainAll(candidates);

    TrackedTouch entry{std::make_shared<Touch>(id, design), {}};
    // Candidates are in drawing order, so walking backwards starts at the front. The scene is
    // asked again at each step, and a handler that starts a scene change ends the offering.
    for (auto it = candidates.rbegin(); it != candidates.rend() && sceneTakesTouches(scene); ++it) {
        if (!stillAttached(*it) || !it->listener->isEnabled()) {
            continue;
        }
        // A copy: the handler may replace its own function.
        std::function<bool(Touch*)> began = it->listener->onTouchBegan;
        if (!began || !began(entry.touch.get())) {
            continue;
        }
        // This reference belongs to the claim and outlives the candidates' own, which are given
        // back below.
        it->listener->retain();
        entry.claimants.push_back(it->listener);
        if (it->listener->isSwallowTouches()) {
            break;
        }
    }

    releaseAll(candidates);
    // A handler may have begun a touch with the same id in the meantime; that newer entry stays
    // and this one lets its claimants go.
    if (!entry.claimants.empty() && tracked.find(id) == tracked.end()) {
        tracked.emplace(id, std::move(entry));
    } else {
        releaseClaimants(entry);
    }
    scene->release();
}

void TouchDispatcher::touchMoved(int id, Vec2 framePixel) {
    dispatch(id, framePixel, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, Vec2 framePixel) {
    dispatch(id, framePixel, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, Vec2 framePixel) {
    dispatch(id, framePixel, Phase::Cancelled);
}

void TouchDispatcher::dispatch(int id, Vec2 framePixel, Phase phase) {
    auto found = tracked.find(id);
    if (found == tracked.end()) {
        return; // Nobody claimed this touch.
    }
    Vec2 design;
    const bool inside = convert(framePixel, design);
    // Returning before the entry is taken out leaves the touch tracked, so it can come back inside
    // and continue.
    if (!inside && phase == Phase::Moved) {
        return; // Off screen: the touch keeps its last place.
    }
    // Taken out while handlers run, so that whatever they do to the dispatcher stays consistent.
    TrackedTouch entry = std::move(found->second);
    tracked.erase(found);
    if (inside) {
        // An end or cancel outside the frame skips this, and its handlers see the last position
        // inside.
        entry.touch->moveTo(design);
    } else if (phase == Phase::Ended) {
        phase = Phase::Cancelled;
    }

    const bool finished = deliver(entry, phase);
    // Goes back only if unfinished and the id is still free; otherwise the claims are released
    // here, after deliver has pruned the list.
    if (!finished && tracked.find(id) == tracked.end()) {
        tracked.emplace(id, std::move(entry));
    } else {
        releaseClaimants(entry);
    }
}

// Expects an entry already taken out of the map. Claimants that are no longer in the scene are
// released and removed from the entry; the rest keep their references for the caller to put back
// or release.
bool TouchDispatcher::deliver(TrackedTouch& entry, Phase phase) {
    Scene* scene = SceneManager::getInstance().getRunningScene();
    if (scene == nullptr) {
        // With no scene there is nobody to call; the claimants stay in the entry for the caller to
        // release.
        return true;
    }
    scene->retain();

    // Find each claimant's node again in the running scene; claimants whose node is gone drop out.
    std::vector<Candidate> all;
    collectInDrawingOrder(scene, all);
    std::vector<Candidate> live;
    std::vector<TouchListener*> kept;
    for (TouchListener* claimant : entry.claimants) {
        auto match = std::find_if(all.begin(), all.end(),
                                  [&](const Candidate& c) { return c.listener == claimant; });
        if (match != all.end()) {
            live.push_back(*match);
            // The claim's existing reference moves along with the pointer, so no extra retain is
            // needed.
            kept.push_back(claimant);
        } else {
            claimant->release();
        }
    }
    // Updated before the handlers run; a claimant detached by a handler is therefore skipped now
    // and dropped at the next delivery.
    entry.claimants.swap(kept);
    retainAll(live);

    bool cancelled = phase == Phase::Cancelled;
    for (const Candidate& c : live) {
        if (!stillAttached(c)) {
            continue;
        }
        // Once the scene stops taking touches, the claimants left are told the touch is over.
        if (!sceneTakesTouches(scene)) {
            // Stays set for the rest of the loop. If two listeners hold a moving touch and the
            // first replaces the scene, the second hears a cancellation instead of the move, and
            // the touch finishes.
            cancelled = true;
        }
        std::function<void(Touch*)> handler = cancelled               ? c.listener->onTouchCancelled
                                              : phase == Phase::Ended ? c.listener->onTouchEnded
                                                                      : c.listener->onTouchMoved;
        if (handler) {
            handler(entry.touch.get());
        }
    }

    releaseAll(live);
    // A move keeps the touch going only while it was not cancelled on the way and at least one
    // claimant is left.
    const bool finished = phase != Phase::Moved || cancelled || entry.claimants.empty();
    scene->release();
    return finished;
}

} // namespace engine
