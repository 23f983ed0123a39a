/*
 * Checks reference counting by watching how many objects are alive after each step. New objects
 * belong to the autorelease pool, and clearing it drops that reference, so what survives is held
 * by a retain or a container. The pool is shared by the whole process, so the fixture clears it
 * around each test.
 */
#include <gtest/gtest.h>

#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Integer.h"
#include "engine/base/RefVector.h"

using namespace engine;

namespace {

// Counts live instances so tests can see exactly when an object is destroyed.
struct Tracked : Ref {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    // createAutoreleased hands its arguments to init, so passing false makes the creation fail.
    bool init(bool ok = true) { return ok; }
};
int Tracked::alive = 0;

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool goes first: objects still in it would lower the count as they die, and after
        // the zeroing that would make it negative.
        AutoreleasePool::getInstance().clear();
        Tracked::alive = 0;
    }
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
};

TEST_F(RefTest, AutoreleasedObjectNobodyRetainedIsGoneAfterDrain) {
    Tracked* kept = createAutoreleased<Tracked>();
    createAutoreleased<Tracked>();
    kept->retain();
    EXPECT_EQ(Tracked::alive, 2);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefTest, FailedInitDeletesAndReturnsNothing) {
    EXPECT_EQ(createAutoreleased<Tracked>(false), nullptr);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(RefTest, RefVectorSharesOwnershipThroughCopiesEraseAndMove) {
    RefVector<Tracked> original;
    for (int i = 0; i < 4; ++i) {
        original.pushBack(createAutoreleased<Tracked>());
    }
    AutoreleasePool::getInstance().clear();
    ASSERT_EQ(Tracked::alive, 4);

    Tracked* second = original.at(1);
    Tracked* third = original.at(2);
    RefVector<Tracked> copy = original;
    // The pool is already drained, so the two references are those of the two vectors.
    EXPECT_EQ(second->getReferenceCount(), 2u);

    original.erase(1);
    EXPECT_EQ(original.size(), 3u);
    EXPECT_EQ(original.at(1), third) << "later elements move up";
    EXPECT_EQ(Tracked::alive, 4) << "the copy still holds the erased element";

    original.swap(0, 2);
    // After the erase, original holds the elements 0, 2 and 3 of the copy; the swap brings element
    // 3 to the front.
    EXPECT_EQ(original.at(0), copy.at(3));
    EXPECT_EQ(original.at(5), nullptr);

    RefVector<Tracked> moved = std::move(original);
    EXPECT_EQ(original.size(), 0u);
    EXPECT_EQ(moved.size(), 3u);
    copy.clear();
    // Clearing the copy ends the erased element, which nothing else held; the three in moved live
    // on.
    EXPECT_EQ(Tracked::alive, 3);
    moved.clear();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefTest, ArrayOfIntegersReplacesBoxes) {
    Array* array = Array::create(90);
    ASSERT_NE(array, nullptr);
    // Without this retain, clearing the pool below would destroy the array before it is checked.
    array->retain();
    array->addObject(Integer::create(3));
    array->replaceObjectAtIndex(0, Integer::create(7));
    AutoreleasePool::getInstance().clear();
    ASSERT_EQ(array->count(), 1u);
    EXPECT_EQ(static_cast<Integer*>(array->objectAtIndex(0))->getValue(), 7);
    EXPECT_EQ(array->objectAtIndex(1), nullptr);
    array->release();
}

} // namespace
