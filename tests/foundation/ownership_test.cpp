/*
 * Checks who owns the objects in MArray and MSortedArray under the four modes, by counting
 * destructions. A shared routine stores three objects, removes one, destroys the collection and
 * then frees what the collection left alive. Further tests cover DeleteAll, which ignores the
 * mode, and replacing or refusing an object in PutAt.
 */
#include "foundation/marray.h"
#include "foundation/msorted_array.h"
#include "test_objects.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct ModeCase {
    int mode;
    bool storesClones;
    bool deletesOnRemoval;
};

// Cloning on store and deleting on removal are independent choices, and the four modes are their
// four combinations.
constexpr ModeCase kModes[] = {
    {MCollection::kCloneAndDelete, true, true},
    {MCollection::kCloneAndKeep, true, false},
    {MCollection::kTakeAndDelete, false, true},
    {MCollection::kBorrow, false, false},
};

// Runs one collection type through store, removal and destruction in one mode. Objects the
// collection leaves alive are taken over by the test, so nothing leaks.
template <class Collection>
void CheckMode(const ModeCase& m)
{
    // Declared first because originals and clones alike report their destruction here, up to the
    // last clear.
    int destroyed = 0;
    std::vector<std::unique_ptr<MObject>> kept;      // objects the test owns
    std::vector<std::unique_ptr<MObject>> leftAlive; // objects the collection let go
    {
        // Capacity 2 for three objects, so the third Add also has to grow the collection.
        Collection c(2, m.mode);
        std::vector<MObject*> given;
        // Ascending keys give the same indices in both collection types, so one routine fits the
        // plain and the sorted array.
        for (int k = 0; k < 3; ++k) {
            auto* object = new Counted(k, &destroyed);
            given.push_back(object);
            // In the taking mode the collection deletes the object, and keeping it here as well
            // would delete it twice.
            if (m.storesClones || m.mode == MCollection::kBorrow)
                kept.emplace_back(object); // the caller keeps its own object
            EXPECT_EQ(c.Add(object), k);
            EXPECT_EQ(c.At(k) != object, m.storesClones) << "mode " << m.mode;
        }
        EXPECT_EQ(destroyed, 0);

        MObject* removed = c.At(1);
        EXPECT_EQ(c.RemoveAt(1), 1);
        EXPECT_EQ(destroyed, m.deletesOnRemoval ? 1 : 0) << "mode " << m.mode;
        // A clone that was removed but not deleted has no owner left except this pointer.
        if (!m.deletesOnRemoval && m.storesClones)
            leftAlive.emplace_back(removed);
        EXPECT_EQ(c.Count(), 2);

        destroyed = 0;
        // The clones' addresses must be collected while the collection exists; its destructor
        // leaves these objects alive, and nothing else refers to them.
        if (!m.deletesOnRemoval && m.storesClones) {
            for (int i = 0; i <= c.GetHighest(); ++i)
                leftAlive.emplace_back(c.At(i));
        }
    }
    EXPECT_EQ(destroyed, m.deletesOnRemoval ? 2 : 0) << "destructor, mode " << m.mode;
    destroyed = 0;
    kept.clear();
    leftAlive.clear();
    // Cloning with deletion leaves the 3 originals, cloning without it 3 originals and 3 clones,
    // taking none, and borrowing 3.
    const int expected = (m.storesClones || m.mode == MCollection::kBorrow ? 3 : 0) +
                         (!m.deletesOnRemoval && m.storesClones ? 3 : 0);
    EXPECT_EQ(destroyed, expected) << "mode " << m.mode;
}

} // namespace

TEST(Ownership, ModesDecideCloningAndDeletionInMArray)
{
    for (const auto& m : kModes)
        CheckMode<MArray>(m);
}

TEST(Ownership, ModesDecideCloningAndDeletionInMSortedArray)
{
    for (const auto& m : kModes)
        CheckMode<MSortedArray>(m);
}

TEST(Ownership, DeleteAllDeletesInEveryMode)
{
    for (const auto& m : kModes) {
        int destroyed = 0;
        std::vector<std::unique_ptr<Counted>> own;
        MArray a(4, m.mode);
        for (int k = 0; k < 3; ++k) {
            own.push_back(std::make_unique<Counted>(k, &destroyed));
            // DeleteAll deletes borrowed objects too, so the test must give up its ownership
            // unless clones are stored. Slots 0, 2 and 4 leave gaps and go beyond the initial
            // capacity.
            a.PutAt(m.storesClones ? own.back().get() : own.back().release(), k * 2);
        }
        a.DeleteAll();
        EXPECT_EQ(destroyed, 3) << "mode " << m.mode;
        EXPECT_EQ(a.Count(), 0);
        EXPECT_EQ(a.GetHighest(), -1);
        EXPECT_EQ(a.First(), nullptr);
    }
}

TEST(Ownership, ReplacingAndRefusingFollowTheMode)
{
    int destroyed = 0;
    {
        MArray borrowing(2, MCollection::kBorrow);
        Counted first(1, &destroyed);
        Counted second(2, &destroyed);
        borrowing.PutAt(&first, 0);
        borrowing.PutAt(&second, 0); // the borrowed object is left alone
        EXPECT_EQ(borrowing.At(0), &second);
        EXPECT_EQ(destroyed, 0);
        borrowing.PutAt(&first, -1); // refused: still the caller's
        EXPECT_EQ(destroyed, 0);

        MArray cloning(2, MCollection::kCloneAndDelete);
        cloning.PutAt(&first, 0);
        // Deleting the old object first would leave nothing to clone from. The count of 1 below is
        // that old clone.
        cloning.PutAt(cloning.At(0), 0); // its own stored object: cloned before it goes
        EXPECT_EQ(destroyed, 1);
        ASSERT_NE(cloning.At(0), nullptr);
        EXPECT_EQ(dynamic_cast<Counted*>(cloning.At(0))->Key(), 1);
    }
    EXPECT_EQ(destroyed, 4); // the clone, then first and second
}
