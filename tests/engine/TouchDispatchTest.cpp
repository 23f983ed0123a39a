/*
 * Sends touches in frame pixels to the dispatcher and checks which listeners hear which phase, in
 * which order. The fixture puts an empty running scene under a view; a test hangs nodes with
 * listeners on it, sends began, moved and ended, and compares the recorded strings. The scene
 * manager, the dispatcher and the autorelease pool are shared by the whole process, so the fixture
 * resets the first two around each test. Tests that count living pads also clear the pool once
 * their tree is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/core/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

using Events = std::vector<std::string>;

// A node with one listener that writes "name phase" for every call it gets.
class Pad : public Node {
public:
    // Constructed minus destroyed pads, which lets a test tell a pad that was freed from one that
    // only left its parent.
    static int alive;
    // The handlers keep a plain pointer to the pad and a reference to events, so events must
    // outlive the pad. What onTouchBegan returns is claims; swallows goes to the listener.
    static Pad* create(const std::string& name, Events& events, bool claims, bool swallows) {
        Pad* pad = createAutoreleased<Pad>();
        pad->listener = TouchListener::create();
        pad->listener->setSwallowTouches(swallows);
        // The entry is written before the hook runs, so it is there whatever the hook does. The
        // result is read from the closure after the hook, so a hook that removes the pad needs the
        // closure to live until the call returns.
        pad->listener->onTouchBegan = [pad, name, &events, claims](Touch*) {
            events.push_back(name + " began");
            // Looked up at call time, so a test can set the hook after create() has returned.
            if (pad->onBegan) {
                pad->onBegan();
            }
            return claims;
        };
        pad->listener->onTouchMoved = [name, &events](Touch*) {
            events.push_back(name + " moved");
        };
        pad->listener->onTouchEnded = [pad, name, &events](Touch*) {
            events.push_back(name + " ended");
            if (pad->onEnded) {
                pad->onEnded();
            }
        };
        pad->listener->onTouchCancelled = [name, &events](Touch*) {
            events.push_back(name + " cancelled");
        };
        pad->addTouchListener(pad->listener);
        return pad;
    }
    Pad() { ++alive; }
    ~Pad() override { --alive; }

    // A plain pointer that owns nothing; through it a test can reach the listener later, for
    // example to disable it.
    TouchListener* listener = nullptr;
    // Empty unless a test sets them. The handlers check first, because calling an empty
    // std::function throws.
    std::function<void()> onBegan;
    std::function<void()> onEnded;
};
int Pad::alive = 0;

// A scene that says it is a transition.
class FakeTransition : public Scene {
public:
    static FakeTransition* create() { return createAutoreleased<FakeTransition>(); }
    // Only the flag differs from a plain scene, so a test sees the effect of isTransition()
    // without the timing of a real fade.
    bool isTransition() const override { return true; }
};

class TouchDispatchTest : public ::testing::Test {
protected:
    // The counter is zeroed after the resets, since a pad destroyed by them would still lower it.
    // The view is in place before the scene runs, at two pixels to a design unit on both axes.
    void SetUp() override {
        SceneManager::getInstance().reset();
        TouchDispatcher::getInstance().reset();
        Pad::alive = 0;
        useFrame({640, 960});
        scene = Scene::create();
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        TouchDispatcher::getInstance().reset();
        SceneManager::getInstance().reset();
        setLogSink(previousSink);
    }

    // The design size stays 320x480 whatever the frame, so each axis gets its own scale: 2 and 2
    // for 640x960, but 3.125 and about 2.083 for 1000x1000.
    void useFrame(Size frame) {
        View* view = View::create("test");
        view->setFrameSize(frame);
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::StretchToFill);
        SceneManager::getInstance().setView(view);
    }
    // The sink writes into this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    void captureLog() {
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }

    // Design units to frame pixels of the current view.
    static Vec2 pixel(Vec2 design) {
        // The view is used unchecked, so a test that sets it to null has to pass its points
        // directly.
        const View* view = SceneManager::getInstance().getView();
        // Pixel y grows downwards and design y upwards, hence the flip: on the 640x960 frame
        // design {100, 100} becomes {200, 960 - 200} = {200, 760}.
        return {design.x * view->getScaleX(),
                view->getFrameSize().height - design.y * view->getScaleY()};
    }
    // All three phases go out even when nobody claims the touch, so the log also shows who is left
    // out of the later ones.
    static void tap(int id, Vec2 design) {
        TouchDispatcher& touches = TouchDispatcher::getInstance();
        touches.touchBegan(id, pixel(design));
        touches.touchMoved(id, pixel(design));
        touches.touchEnded(id, pixel(design));
    }

    Scene* scene = nullptr;
    // The pads hold a reference to this vector, so tests with several stages clear it in place.
    Events events;
    std::vector<std::string> logLines;
    LogSink previousSink;
};

// Every enabled pad declines, so the touch travels through the whole tree and the log shows the
// full order, the reverse of drawing. A child with positive z is asked before its parent and one
// with negative z after it.
TEST_F(TouchDispatchTest, NewTouchAsksFrontMostFirstInDrawingOrder) {
    // Drawing order: back(-5), low(10) [lowBack(-1), low, lowFront(5)], sameZ(20), high(20, added
    // later).
    Pad* back = Pad::create("back", events, false, true);
    Pad* low = Pad::create("low", events, false, true);
    Pad* lowBack = Pad::create("lowBack", events, false, true);
    Pad* lowFront = Pad::create("lowFront", events, false, true);
    // Created before sameZ but added after it, so the expected order rests on when a node was
    // added, not on when it was made.
    Pad* high = Pad::create("high", events, false, true);
    Pad* sameZ = Pad::create("sameZ", events, false, true);
    Pad* disabled = Pad::create("disabled", events, true, true);
    // At z 100 this pad lies in front of all others and would claim and swallow, so if it were
    // asked the log would stop at its name.
    disabled->listener->setEnabled(false);
    low->addChild(lowFront, 5);
    low->addChild(lowBack, -1);
    scene->addChild(sameZ, 20);
    scene->addChild(low, 10);
    scene->addChild(back, -5);
    scene->addChild(disabled, 100);
    // sameZ came first; high arrives later with the same z and so lies in front of it.
    scene->addChild(high, 20);

    // The moved and ended phases leave no entry, because a listener that declined hears no more of
    // the touch.
    tap(1, {10, 10});
    EXPECT_EQ(events, (Events{"high began", "sameZ began", "lowFront began", "low began",
                              "lowBack began", "back began"}));
    EXPECT_EQ(TouchDispatcher::getInstance().getTrackedTouchCount(), 0u);
}

// Swallowing counts only together with a claim: back is left out only when front does both.
// Claimants then hear each later phase in the order in which they were asked.
TEST_F(TouchDispatchTest, ClaimsAndSwallowingDecideWhoIsAskedAndWhoFollowsTheTouch) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows, backClaims;
        Events expected;
    } cases[] = {
        {"swallowing claim stops the touch",
         true,
         true,
         true,
         {"front began", "front moved", "front ended"}},
        {"claim without swallowing lets it go on",
         true,
         false,
         true,
         {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
        {"a declined touch goes on even past a swallowing listener",
         false,
         true,
         true,
         {"front began", "back began", "back moved", "back ended"}},
        {"an unclaimed touch reports nothing more",
         false,
         false,
         false,
         {"front began", "back began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        scene->removeAllChildren();
        // The back pad swallows in every case, which changes nothing because no listener comes
        // after it.
        scene->addChild(Pad::create("back", events, c.backClaims, true), 1);
        scene->addChild(Pad::create("front", events, c.frontClaims, c.frontSwallows), 2);
        tap(1, {100, 100});
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(TouchDispatcher::getInstance().getTrackedTouchCount(), 0u);
    }
}

TEST_F(TouchDispatchTest, EachTouchIdIsFollowedOnItsOwn) {
    // Left and right halves, each claiming only touches on its side.
    std::vector<std::string> seen;
    auto addHalf = [&](const char* name, bool left) {
        Node* half = Node::create();
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [=, &seen](Touch* t) {
            // 160 is the middle of the 320 design units. At x = 50 the test is true != true for
            // the left half, which goes on to claim, and true != false for the right half, which
            // declines.
            if ((t->getLocation().x < 160) != left) {
                return false;
            }
            seen.push_back(std::string(name) + " began " + std::to_string(t->getId()));
            return true;
        };
        listener->onTouchMoved = [=, &seen](Touch* t) {
            // The cast drops the decimals, so the text reads "20" and not "20.000000".
            seen.push_back(std::string(name) + " moved " + std::to_string(t->getId()) + " to " +
                           std::to_string(static_cast<int>(t->getLocation().x)));
        };
        listener->onTouchEnded = [=, &seen](Touch* t) {
            seen.push_back(std::string(name) + " ended " + std::to_string(t->getId()));
        };
        half->addTouchListener(listener);
        scene->addChild(half);
    };
    addHalf("left", true);
    addHalf("right", false);

    TouchDispatcher& touches = TouchDispatcher::getInstance();
    touches.touchBegan(1, pixel({50, 100}));
    touches.touchBegan(2, pixel({250, 100}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 2u);
    // A claimed touch stays with its claimant wherever it goes.
    touches.touchMoved(2, pixel({20, 100}));
    // Touch 1 ends while touch 2 is still held. The next move of touch 2 must reach the right half
    // even though x = 30 lies on the left.
    touches.touchEnded(1, pixel({50, 100}));
    touches.touchMoved(2, pixel({30, 100}));
    touches.touchEnded(2, pixel({30, 100}));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"left began 1", "right began 2", "right moved 2 to 20",
                                        "left ended 1", "right moved 2 to 30", "right ended 2"}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);
}

// A second began with the same id means that the release was lost. The cancel in between gives the
// first claim an end, so a claimant does not see two begans in a row for one id.
TEST_F(TouchDispatchTest, BeganForAnIdStillHeldCancelsTheLostTouchFirst) {
    scene->addChild(Pad::create("pad", events, true, true));
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    touches.touchBegan(1, pixel({100, 100}));
    touches.touchBegan(1, pixel({120, 100}));
    touches.touchEnded(1, pixel({120, 100}));
    EXPECT_EQ(events, (Events{"pad began", "pad cancelled", "pad began", "pad ended"}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);
}

// On a 1000x1000 frame x is scaled by 0.32 and y by 0.48 after the flip: pixel {500, 250} lies 750
// above the bottom, which gives {160, 360}. The corner cases show that points exactly on the edge
// still count as inside.
TEST_F(TouchDispatchTest, FramePixelsBecomeDesignUnitsPerAxis) {
    useFrame({1000, 1000});
    // No expected point has negative coordinates, so a first touch that does not arrive fails the
    // comparison.
    Vec2 seen{-1, -1};
    Node* catcher = Node::create();
    TouchListener* listener = TouchListener::create();
    listener->onTouchBegan = [&seen](Touch* t) {
        seen = t->getLocation();
        // Declining leaves nothing tracked, so the loop can use id 1 again without ending the
        // touch.
        return false;
    };
    catcher->addTouchListener(listener);
    scene->addChild(catcher);

    struct Case {
        Vec2 pixel;
        Vec2 design;
    } cases[] = {{{500, 250}, {160, 360}},
                 {{0, 0}, {0, 480}},
                 {{1000, 1000}, {320, 0}},
                 {{100, 900}, {32, 48}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x << "," << c.pixel.y);
        TouchDispatcher::getInstance().touchBegan(1, c.pixel);
        EXPECT_NEAR(seen.x, c.design.x, 1e-3);
        EXPECT_NEAR(seen.y, c.design.y, 1e-3);
    }
}

// With no view there is neither scale nor flip. The fixture's 640x960 view would have turned the
// same point into {80, 300}.
TEST_F(TouchDispatchTest, WithoutAViewPointsAreTakenAsDesignUnits) {
    SceneManager::getInstance().setView(nullptr);
    Vec2 seen{-1, -1};
    Node* catcher = Node::create();
    TouchListener* listener = TouchListener::create();
    listener->onTouchBegan = [&seen](Touch* t) {
        seen = t->getLocation();
        return false;
    };
    catcher->addTouchListener(listener);
    scene->addChild(catcher);
    TouchDispatcher::getInstance().touchBegan(1, {160, 360});
    EXPECT_EQ(seen, (Vec2{160, 360}));
}

TEST_F(TouchDispatchTest, TouchesOutsideTheFrameAreDroppedAndAReleaseOutsideCancels) {
    captureLog();
    Pad* pad = Pad::create("pad", events, true, true);
    scene->addChild(pad);
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    // Each point breaks one bound of the 640x960 frame. NaN needs its own case because every
    // ordered comparison with it is false, so a test for "too small or too large" would let it
    // pass.
    const Vec2 outside[] = {{-1, 10}, {641, 10}, {10, -0.5f}, {10, 961}, {NAN, 10}, {10, INFINITY}};
    for (Vec2 p : outside) {
        touches.touchBegan(1, p);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);
    // Each dropped point leaves exactly one log line.
    EXPECT_EQ(logLines.size(), std::size(outside));

    touches.touchBegan(1, pixel({100, 100}));
    // The move outside adds no "moved" entry, and the release outside arrives as a cancel, so the
    // claimant gets no end at a point off the frame.
    touches.touchMoved(1, {-50, 10});
    touches.touchEnded(1, {700, 10});
    EXPECT_EQ(events, (Events{"pad began", "pad cancelled"}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);
}

TEST_F(TouchDispatchTest, NoTouchReachesAnySceneWhileAReplacementIsPendingOrATransitionRuns) {
    Pad* old = Pad::create("old", events, true, true);
    scene->addChild(old);
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    touches.touchBegan(1, pixel({100, 100}));

    Scene* next = Scene::create();
    next->addChild(Pad::create("next", events, true, true));
    // This only marks the replacement; the scenes change places in the next tick. Until then
    // neither the old scene nor the new one may hear a touch.
    SceneManager::getInstance().replaceScene(next);
    // The claimed touch is cancelled, a new one is dropped, and the old id is forgotten.
    touches.touchMoved(1, pixel({110, 100}));
    touches.touchBegan(2, pixel({100, 100}));
    touches.touchEnded(1, pixel({110, 100}));
    EXPECT_EQ(events, (Events{"old began", "old cancelled"}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);

    SceneManager::getInstance().tick(1.0f / 60);
    events.clear();
    tap(3, {100, 100});
    EXPECT_EQ(events, (Events{"next began", "next moved", "next ended"}));

    FakeTransition* transition = FakeTransition::create();
    transition->addChild(Pad::create("inTransition", events, true, true));
    SceneManager::getInstance().replaceScene(transition);
    SceneManager::getInstance().tick(1.0f / 60);
    // Without this check the empty log below would prove nothing, as the transition might not be
    // running at all.
    ASSERT_EQ(SceneManager::getInstance().getRunningScene(), transition);
    events.clear();
    tap(4, {100, 100});
    EXPECT_TRUE(events.empty());
}

TEST_F(TouchDispatchTest, HandlerRemovingItsOwnNodeOrTheNodeBehindIsSafe) {
    Pad* behind = Pad::create("behind", events, true, true);
    // Claims without swallowing, so the touch would go on to the node behind if that were still in
    // the scene.
    Pad* quitter = Pad::create("quitter", events, true, false);
    scene->addChild(behind, 1);
    scene->addChild(quitter, 2);
    // The quitter takes the node behind it away and then leaves itself.
    quitter->onBegan = [quitter, behind] {
        behind->removeFromParent();
        quitter->removeFromParent();
        quitter->setTag(1); // Still alive while its handler runs.
    };
    AutoreleasePool::getInstance().clear(); // Only the scene holds the pads.

    tap(1, {100, 100});
    EXPECT_EQ(events, (Events{"quitter began"})) << "neither removed node hears more of the touch";
    // Both pads are freed once the tap is over, so the dispatcher may hold a node only for the
    // length of a call.
    EXPECT_EQ(Pad::alive, 0);
    EXPECT_EQ(TouchDispatcher::getInstance().getTrackedTouchCount(), 0u);
}

TEST_F(TouchDispatchTest, EndedHandlerRemovingNodesStopsOnlyTheirCalls) {
    Pad* back = Pad::create("back", events, true, true);
    Pad* middle = Pad::create("middle", events, true, false);
    Pad* front = Pad::create("front", events, true, false);
    scene->addChild(back, 1);
    scene->addChild(middle, 2);
    scene->addChild(front, 3);
    // Three pads have claimed the touch by now. Front removes middle before its turn, so middle
    // must be skipped while back still gets its end.
    front->onEnded = [front, middle] {
        middle->removeFromParent();
        front->removeFromParent();
    };
    AutoreleasePool::getInstance().clear();

    tap(1, {100, 100});
    EXPECT_EQ(events, (Events{"front began", "middle began", "back began", "front moved",
                              "middle moved", "back moved", "front ended", "back ended"}));
    // Only back is left in the scene.
    EXPECT_EQ(Pad::alive, 1);
}

TEST_F(TouchDispatchTest, HandlerMayReplaceItsOwnFunction) {
    Node* node = Node::create();
    TouchListener* listener = TouchListener::create();
    std::string seen;
    // Assigning nullptr destroys the stored closure together with its text, so the dispatcher has
    // to keep the running function alive by itself. 64 characters exceed the in-object buffer of
    // the common string libraries, so the text lies on the heap.
    listener->onTouchBegan = [listener, text = std::string(64, 'x'), &seen](Touch*) {
        listener->onTouchBegan = nullptr;
        seen = text; // The captured text must outlive the assignment above.
        return false;
    };
    node->addTouchListener(listener);
    scene->addChild(node);
    tap(1, {100, 100});
    // The handler is empty by now and must be passed over, not called.
    tap(2, {100, 100});
    EXPECT_EQ(seen, std::string(64, 'x'));
}

TEST_F(TouchDispatchTest, HandlerReplacingTheSceneOrReleasingItsNodesEndsTheTouchSafely) {
    Pad* behind = Pad::create("behind", events, true, true);
    Pad* front = Pad::create("front", events, true, false);
    scene->addChild(behind, 1);
    scene->addChild(front, 2);
    // Front does not swallow, yet behind is not asked: the pending replacement ends the touch in
    // the middle of its began phase.
    front->onBegan = [] { SceneManager::getInstance().replaceScene(Scene::create()); };
    AutoreleasePool::getInstance().clear();

    TouchDispatcher& touches = TouchDispatcher::getInstance();
    touches.touchBegan(1, pixel({100, 100}));
    EXPECT_EQ(events, (Events{"front began"}))
        << "a pending replacement takes the touch from the scene";
    SceneManager::getInstance().tick(1.0f / 60);
    EXPECT_EQ(Pad::alive, 0) << "the old scene is gone with its nodes";
    // The claimant of touch 1 was freed in the tick, so these calls must find nothing left to
    // notify.
    touches.touchMoved(1, pixel({100, 100}));
    touches.touchEnded(1, pixel({100, 100}));
    EXPECT_EQ(events, (Events{"front began"}));
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);

    // A handler that empties the running scene, and one that resets everything.
    Scene* current = SceneManager::getInstance().getRunningScene();
    events.clear();
    Pad* emptier = Pad::create("emptier", events, true, false);
    current->addChild(Pad::create("other", events, true, true), 1);
    current->addChild(emptier, 2);
    // Frees the pad whose handler is running, along with the one that would be asked next.
    emptier->onBegan = [current] { current->removeAllChildren(); };
    AutoreleasePool::getInstance().clear();
    tap(2, {100, 100});
    EXPECT_EQ(events, (Events{"emptier began"}));
    EXPECT_EQ(Pad::alive, 0);

    events.clear();
    Pad* resetter = Pad::create("resetter", events, true, true);
    current->addChild(resetter);
    // Takes the running scene away inside the last phase of the tap. The pointer current must not
    // be used after this.
    resetter->onEnded = [] { SceneManager::getInstance().reset(); };
    AutoreleasePool::getInstance().clear();
    tap(3, {100, 100});
    EXPECT_EQ(events, (Events{"resetter began", "resetter moved", "resetter ended"}));
    EXPECT_EQ(SceneManager::getInstance().getRunningScene(), nullptr);
    EXPECT_EQ(Pad::alive, 0);
    EXPECT_EQ(touches.getTrackedTouchCount(), 0u);
}

} // namespace
