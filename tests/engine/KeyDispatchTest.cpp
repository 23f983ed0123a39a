/*
 * Sends hand-made key and wheel events to the singleton dispatchers and checks which listeners
 * hear them, and in what order. keyPad builds nodes whose listeners append a line to a shared
 * list. A test hangs these nodes in the running scene, sends keys, and compares the list through
 * take(), which empties it for the next step. The expected lists therefore pin down the order of
 * the offer as well as who was asked. The wheel test does the same with a list of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/KeyDispatcher.h"
#include "engine/core/KeyListener.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/core/ScrollListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

using Events = std::vector<std::string>;

// A node with one key listener that writes "name phase key" for every call it gets, and takes
// the keys it is told to.
Node* keyPad(const std::string& name, Events& events, std::vector<std::string> takes,
             bool swallows = true) {
    Node* node = Node::create();
    KeyListener* listener = KeyListener::create();
    listener->setSwallowKeys(swallows);
    // The list is captured by reference, so it must outlive the listener; name and takes are
    // copied into the callback.
    listener->onKeyDown = [name, &events, takes](const KeyEvent& key) {
        events.push_back(name + " down " + key.getName());
        // The answer is the claim: true makes this listener a taker, which then hears the key's
        // repeats and its release or cancellation. A refused key still leaves its "down" line.
        return std::find(takes.begin(), takes.end(), key.getName()) != takes.end();
    };
    listener->onKeyRepeat = [name, &events](const KeyEvent& key) {
        events.push_back(name + " repeat " + key.getName());
    };
    listener->onKeyUp = [name, &events](const KeyEvent& key) {
        events.push_back(name + " up " + key.getName());
    };
    listener->onKeyCancelled = [name, &events](const KeyEvent& key) {
        events.push_back(name + " cancelled " + key.getName());
    };
    node->addKeyListener(listener);
    return node;
}

class KeyDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both singletons live on between tests, so a held key or a scene from an earlier test has
        // to be cleared first.
        SceneManager::getInstance().reset();
        KeyDispatcher::getInstance().reset();
        scene = Scene::create();
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so a callback set off by these
        // resets would still find events alive.
        KeyDispatcher::getInstance().reset();
        SceneManager::getInstance().reset();
    }
    Events take() {
        // Swapping hands over the lines and leaves events empty, so each comparison covers only
        // what happened since the last one.
        Events out;
        out.swap(events);
        return out;
    }

    KeyDispatcher& keys = KeyDispatcher::getInstance();
    Scene* scene = nullptr;
    Events events;
};

TEST_F(KeyDispatchTest, FrontMostFirstAndATakingSwallowerEndsTheOffer) {
    Node* back = keyPad("back", events, {"1", "2"});
    Node* middle = keyPad("middle", events, {"2"}, false); // takes, lets it go on
    Node* front = keyPad("front", events, {"3"});
    // Higher z is asked first: 3, 2, 1, and after those the child at -1.
    scene->addChild(back, 1);
    scene->addChild(middle, 2);
    scene->addChild(front, 3);
    scene->addChild(keyPad("under", events, {"1"}), -1); // behind the scene's own listeners

    EXPECT_TRUE(keys.keyDown("1"));
    // "under" would take "1" as well, but "back" has taken and swallowed it, so "under" is never
    // asked.
    EXPECT_EQ(take(), (Events{"front down 1", "middle down 1", "back down 1"}));
    keys.keyUp("1");
    EXPECT_EQ(take(), (Events{"back up 1"})) << "only the taker hears the release";

    EXPECT_TRUE(keys.keyDown("2"));
    keys.keyUp("2");
    // "middle" takes "2" without swallowing, so "back" is asked and takes it too. Both then hear
    // the release, front-most first.
    EXPECT_EQ(take(),
              (Events{"front down 2", "middle down 2", "back down 2", "middle up 2", "back up 2"}));

    EXPECT_TRUE(keys.keyDown("3"));
    keys.keyUp("3");
    EXPECT_EQ(take(), (Events{"front down 3", "front up 3"}));

    front->getKeyListeners()[0]->setEnabled(false);
    middle->setVisible(false); // visibility hides no listener
    EXPECT_FALSE(keys.keyDown("Escape"));
    // With "front" disabled and nobody taking Escape, the offer runs through to "under" at -1.
    EXPECT_EQ(take(), (Events{"middle down Escape", "back down Escape", "under down Escape"}));
    EXPECT_TRUE(keys.getHeldKey().empty()) << "a key nobody took is not held";
}

TEST_F(KeyDispatchTest, UnknownNamesAndRepeatsOfKeysNobodyHoldsReachNoOne) {
    // The pad would take "A" and "return" if asked, so a false answer with no line written shows
    // that these names are turned away before any listener. Case counts: "Return" is a key that
    // can be taken, "return" is not.
    scene->addChild(keyPad("pad", events, {"5", "A", "return"}));
    for (const char* unknown : {"A", "return", "Keypad 10", "", "F11"}) {
        EXPECT_FALSE(keys.keyDown(unknown)) << unknown;
    }
    EXPECT_FALSE(keys.keyDown("5", true)) << "a repeat without its first down";
    EXPECT_EQ(take(), Events{});
}

TEST_F(KeyDispatchTest, AHeldKeyRepeatsToItsTakerAndAnotherKeyReleasesItFirst) {
    scene->addChild(keyPad("pad", events, {"5", "6"}));
    ASSERT_TRUE(keys.keyDown("5"));
    // The answer is false although the taker hears the repeat, as the list below shows.
    EXPECT_FALSE(keys.keyDown("5", true));
    EXPECT_FALSE(keys.keyDown("5")) << "a second down without an up is a repeat";
    EXPECT_EQ(keys.getHeldKey(), "5");
    // One key is held at a time, so this down first sends "up 5" to the taker and only then offers
    // "6".
    ASSERT_TRUE(keys.keyDown("6")); // rolling over
    keys.keyUp("5");                // no longer held: nothing
    keys.keyUp("6");
    EXPECT_EQ(take(), (Events{"pad down 5", "pad repeat 5", "pad repeat 5", "pad up 5",
                              "pad down 6", "pad up 6"}));
}

TEST_F(KeyDispatchTest, NoKeyReachesASceneThatTakesNoInputAndAHeldKeyIsCancelledThen) {
    scene->addChild(keyPad("pad", events, {"Return"}));
    ASSERT_TRUE(keys.keyDown("Return"));
    SceneManager::getInstance().replaceScene(Scene::create()); // pending until the next tick
    keys.keyUp("Return");
    // The taker hears a cancellation in place of the release, so a key held across a scene change
    // never ends as a normal press.
    EXPECT_EQ(take(), (Events{"pad down Return", "pad cancelled Return"}));
    EXPECT_FALSE(keys.keyDown("Return")) << "dropped while the new scene waits";
    EXPECT_EQ(take(), Events{});

    SceneManager::getInstance().tick(1.0f / 60);
    // The fixture's scene pointer still names the replaced scene, so the new one is fetched after
    // the tick that started it.
    Scene* now = SceneManager::getInstance().getRunningScene();
    now->addChild(keyPad("next", events, {"Return"}));
    ASSERT_TRUE(keys.keyDown("Return"));
    keys.cancel(); // the window lost the keyboard
    keys.keyUp("Return");
    EXPECT_EQ(take(), (Events{"next down Return", "next cancelled Return"}));
}

TEST_F(KeyDispatchTest, ATakerWhoseNodeLeftTheSceneHearsNothingMore) {
    Node* pad = keyPad("pad", events, {"Up"});
    scene->addChild(pad);
    ASSERT_TRUE(keys.keyDown("Up"));
    pad->removeFromParent();
    keys.keyDown("Up", true);
    keys.keyUp("Up");
    // Neither the repeat, the release nor a cancellation adds a line once the node is out of the
    // scene.
    EXPECT_EQ(take(), (Events{"pad down Up"}));
    EXPECT_TRUE(keys.getHeldKey().empty());
}

TEST_F(KeyDispatchTest, TheWheelGoesFrontMostFirstToTheFirstListenerThatUsesIt) {
    Events turns;
    auto wheelPad = [&turns](const std::string& name, bool uses) {
        Node* node = Node::create();
        ScrollListener* listener = ScrollListener::create();
        // turns is shared by reference, while name and uses are copied because they end with the
        // call to wheelPad.
        listener->onScroll = [&turns, name, uses](const ScrollEvent& event) {
            turns.push_back(name + " " + std::to_string(static_cast<int>(event.notches)));
            return uses;
        };
        node->addScrollListener(listener);
        return node;
    };
    scene->addChild(wheelPad("back", true), 1);
    scene->addChild(wheelPad("front", false), 2);
    ScrollDispatcher& wheel = ScrollDispatcher::getInstance();
    EXPECT_TRUE(wheel.scroll(2));
    // "front" answers false, so the turn goes on to "back", which uses it.
    EXPECT_EQ(turns, (Events{"front 2", "back 2"}));
    turns.clear();
    // "front" logs each turn it is offered, so the empty list at the end shows that zero and NaN
    // are dropped before any listener is asked.
    EXPECT_FALSE(wheel.scroll(0));
    EXPECT_FALSE(wheel.scroll(std::nanf("")));
    SceneManager::getInstance().replaceScene(Scene::create());
    EXPECT_FALSE(wheel.scroll(-1)) << "dropped while a new scene waits";
    EXPECT_EQ(turns, Events{});
}

} // namespace
