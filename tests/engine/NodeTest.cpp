/*
 * Checks scene graph nodes through their public calls: the order of children, lookup by tag, enter
 * and exit, coordinate conversion, bounding boxes, per-frame functions and lifetime. The tests
 * share one SceneManager, which the fixture resets before and after each of them. Probe nodes
 * count their own enters and exits and how many of them are alive, so a test can see when a
 * subtree starts, stops or is freed. Freeing depends on ticks and on the autorelease pool, so the
 * lifetime tests rely on when those run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Counts its own enters and exits, and how many probes are alive.
class Probe : public Node {
public:
    // Static, because a freed probe can no longer be asked; the constructor and destructor keep it
    // in step.
    static int alive;
    static Probe* create() { return createAutoreleased<Probe>(); }
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    // Counting comes on top of the base behaviour: the call is still passed on to Node, so a probe
    // runs like a plain node.
    void onEnter() override {
        ++enters;
        Node::onEnter();
    }
    void onExit() override {
        ++exits;
        Node::onExit();
    }
    int enters = 0;
    int exits = 0;
};
int Probe::alive = 0;

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first: probes it frees still count alive down, so the zero must be
        // written after that.
        SceneManager::getInstance().reset();
        Probe::alive = 0;
    }
    void TearDown() override { SceneManager::getInstance().reset(); }

    // The scene runs as soon as this returns, without a tick: the tests below add nodes to it and
    // expect them to be running at once.
    Scene* runScene() {
        Scene* scene = Scene::create();
        SceneManager::getInstance().runWithScene(scene);
        return scene;
    }
};

std::vector<int> childTags(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) {
        tags.push_back(child->getTag());
    }
    return tags;
}

TEST_F(NodeTest, ChildrenSortByZAndEqualZKeepsInsertionOrder) {
    Node* parent = Node::create();
    // Indexed by tag. Sorted by z this gives tag 3 (-1), then 1 and 4 (0), then 0, 2 and 5 (1).
    const int zOfTag[] = {1, 0, 1, -1, 0, 1};
    for (int tag = 0; tag < 6; ++tag) {
        parent->addChild(Node::create(), zOfTag[tag], tag);
    }
    EXPECT_EQ(childTags(parent), (std::vector<int>{3, 1, 4, 0, 2, 5}));

    // A later child goes after every sibling with the same z.
    parent->addChild(Node::create(), 0, 6);
    EXPECT_EQ(childTags(parent), (std::vector<int>{3, 1, 4, 6, 0, 2, 5}));

    // Changing z on a child that is already in the list must move it too: with z 2, tag 3 goes
    // from the first place to the last.
    parent->getChildByTag(3)->setLocalZOrder(2);
    EXPECT_EQ(childTags(parent), (std::vector<int>{1, 4, 6, 0, 2, 5, 3}));
}

TEST_F(NodeTest, TagLookupFindsTheChildAndRemovalByTagDropsIt) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 0, 2000);
    parent->addChild(second, 0, 2001);

    EXPECT_EQ(parent->getChildByTag(2000), first);
    EXPECT_EQ(parent->getChildByTag(2001), second);
    EXPECT_EQ(parent->getChildByTag(2002), nullptr);

    parent->removeChildByTag(2000);
    EXPECT_EQ(parent->getChildByTag(2000), nullptr);
    // The child can still be read after its parent let go of it: no tick runs here, so the
    // autorelease pool has not dropped its reference.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(parent->getChildren().size(), 1u);
    // Removing a tag nobody has changes nothing.
    parent->removeChildByTag(2000);
    EXPECT_EQ(parent->getChildren().size(), 1u);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeOnceWhenAddedToOrRemovedFromTheRunningScene) {
    Scene* scene = runScene();
    Probe* branch = Probe::create();
    Probe* leaf = Probe::create();
    // The two are joined before either is in the scene, so the one addChild below has to start
    // both.
    branch->addChild(leaf);
    EXPECT_EQ(leaf->enters, 0) << "a subtree outside the running scene does not enter";

    scene->addChild(branch);
    EXPECT_TRUE(branch->isRunning());
    EXPECT_TRUE(leaf->isRunning());
    EXPECT_EQ(branch->enters, 1);
    EXPECT_EQ(leaf->enters, 1);

    Probe* late = Probe::create();
    leaf->addChild(late);
    EXPECT_EQ(late->enters, 1) << "a child added below a running node enters at once";

    // This reference carries the branch over the time without a parent; it is given back once the
    // scene holds the branch again.
    branch->retain();
    branch->removeFromParent();
    EXPECT_FALSE(branch->isRunning());
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(branch->exits, 1);
    EXPECT_EQ(leaf->exits, 1);
    EXPECT_EQ(late->exits, 1);

    // The same subtree can come back and enters once more.
    scene->addChild(branch);
    branch->release();
    EXPECT_EQ(leaf->enters, 2);

    // Replacing the scene makes the old one exit with all it holds.
    SceneManager::getInstance().replaceScene(Scene::create());
    // The tick lets the replacement take effect and the pool's references go. The old probes are
    // freed by then, so the static count is checked and not their exits.
    SceneManager::getInstance().tick(1.0f / 60);
    EXPECT_EQ(Probe::alive, 0);
}

// One parent and one node in it, with a point in the node's space and the place where it must land
// in the world. A node's position places its anchor point, and scale works about that point. In
// "scale about the anchor" local (0, 0) lies (-20, -10) from the anchor, doubled (-40, -20), and
// from position (100, 50) that gives (60, 30).
struct TransformCase {
    const char* name;
    Vec2 parentPosition;
    Vec2 parentAnchor;
    Size parentSize;
    float parentScale;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY;
    // In degrees. A skewX of 45 shifts x by y times tan 45, so (0, 10) lands on (10, 10); skewY
    // shifts y by x in the same way.
    float skewX, skewY;
    Vec2 local;
    // For "everything at once" the point is (4, 0) from the anchor, (6, 0) when scaled by 1.5, (6,
    // 3.4641) after the skew and (16, 3.4641) in the parent. The parent's origin lies at (10, 20),
    // so doubling gives (42, 26.9282).
    Vec2 world;
};

// clang-format off
const TransformCase transformCases[] = {
    {"position", {0, 0}, {0, 0}, {0, 0}, 1, {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, 0, {40, 20}, {140, 70}},
    {"centre anchor", {0, 0}, {0, 0}, {0, 0}, 1, {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, 0, {0, 0}, {80, 40}},
    {"scale about the anchor", {0, 0}, {0, 0}, {0, 0}, 1, {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, 0,
     {0, 0}, {60, 30}},
    {"scale per axis", {0, 0}, {0, 0}, {0, 0}, 1, {10, 10}, {0, 0}, {0, 0}, 2, 3, 0, 0, {5, 5}, {20, 25}},
    {"skew x", {0, 0}, {0, 0}, {0, 0}, 1, {0, 0}, {0, 0}, {10, 10}, 1, 1, 45, 0, {0, 10}, {10, 10}},
    {"skew y", {0, 0}, {0, 0}, {0, 0}, 1, {0, 0}, {0, 0}, {10, 10}, 1, 1, 0, 45, {10, 0}, {10, 10}},
    {"skew with scale", {0, 0}, {0, 0}, {0, 0}, 1, {0, 0}, {0, 0}, {10, 10}, 2, 2, 45, 0, {0, 10}, {20, 20}},
    {"moved, scaled parent", {50, 60}, {0, 0}, {0, 0}, 0.5f, {100, 40}, {0, 0}, {10, 10}, 1, 1, 0, 0, {20, 20},
     {110, 90}},
    {"parent anchored at its centre", {200, 200}, {0.5f, 0.5f}, {100, 100}, 1, {10, 10}, {0, 0}, {0, 0}, 1, 1, 0,
     0, {0, 0}, {160, 160}},
    {"everything at once", {30, 40}, {0.5f, 0.5f}, {20, 20}, 2, {10, 0}, {0.5f, 0}, {8, 4}, 1.5f, 1.5f, 0, 30,
     {8, 0}, {42, 26.9282f}},
};
// clang-format on

TEST_F(NodeTest, NodeToWorldCombinesPositionAnchorScaleSkewAndParentAndNodeSpaceIsItsInverse) {
    Scene* scene = runScene();
    for (const TransformCase& c : transformCases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(c.parentPosition);
        parent->setAnchorPoint(c.parentAnchor);
        parent->setContentSize(c.parentSize);
        parent->setScale(c.parentScale);
        Node* node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        parent->addChild(node);
        scene->addChild(parent);

        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-3);
        EXPECT_NEAR(world.y, c.world.y, 1e-3);
        // Goes back from the computed point, not the expected one, so the inverse is checked on
        // its own.
        const Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
        scene->removeChild(parent);
    }
}

TEST_F(NodeTest, BoundingBoxIsTheContentInTheParentsSpace) {
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        float scaleX, scaleY;
        float skewX;
        // The upright box round the transformed 40 by 20 content, with a positive size even when
        // mirrored: scale -1 at x 100 covers 60 to 100. A skew of 45 pushes the top edge right by
        // 20, so the width grows from 40 to 60.
        Rect box;
    } cases[] = {
        {"centred and halved", {100, 50}, {0.5f, 0.5f}, 0.5f, 0.5f, 0, {90, 45, 20, 10}},
        {"mirrored on x", {100, 0}, {0, 0}, -1, 1, 0, {60, 0, 40, 20}},
        {"skewed", {0, 0}, {0, 0}, 1, 1, 45, {0, 0, 60, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setSkewX(c.skewX);
        // The parent's own place does not matter: the box is in the parent's space.
        Node* parent = Node::create();
        parent->setPosition(500, 500);
        parent->addChild(node);
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-3);
        EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-3);
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3);
    }
}

TEST_F(NodeTest, NodeRemovingItselfInItsOwnPerFrameFunctionIsSafe) {
    Scene* scene = runScene();
    Probe* quitter = Probe::create();
    Probe* sibling = Probe::create();
    scene->addChild(quitter);
    scene->addChild(sibling);
    int quitterCalls = 0;
    int siblingCalls = 0;
    // The lambda holds a plain pointer, which adds no reference, so the capture itself does not
    // keep the quitter alive.
    quitter->schedule("update", [&quitterCalls, quitter](float) {
        ++quitterCalls;
        quitter->removeFromParent();
        // Still alive until the function returns: touching it here must be fine.
        quitter->setTag(7);
    });
    sibling->schedule("update", [&siblingCalls](float) { ++siblingCalls; });
    // Without this the pool would still hold the quitter during its callback, and the test could
    // not tell whether the engine keeps it alive there.
    AutoreleasePool::getInstance().clear(); // Only the scene holds the probes now.

    SceneManager::getInstance().tick(1.0f / 60);
    EXPECT_EQ(quitterCalls, 1);
    EXPECT_EQ(siblingCalls, 1);
    EXPECT_EQ(Probe::alive, 1) << "the quitter is gone once nobody holds it";

    // A second tick shows that the removal also ended the quitter's schedule, while the sibling's
    // goes on.
    SceneManager::getInstance().tick(1.0f / 60);
    EXPECT_EQ(quitterCalls, 1);
    EXPECT_EQ(siblingCalls, 2);
}

TEST_F(NodeTest, AutoreleasedNodeNobodyRetainedIsGoneAfterOneTick) {
    Scene* scene = runScene();
    // The pointer is dropped on purpose: this probe has no parent and no retain, so the tick must
    // free it.
    Probe::create();
    Probe* kept = Probe::create();
    scene->addChild(kept);
    EXPECT_EQ(Probe::alive, 2);

    SceneManager::getInstance().tick(1.0f / 60);
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "only its parent holds the kept node";
    EXPECT_TRUE(kept->isRunning());
}

} // namespace
