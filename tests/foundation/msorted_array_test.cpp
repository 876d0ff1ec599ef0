/*
 * Checks MSortedArray, which keeps its objects in order by searching for the place of each new
 * one. Search returns an equal object or null and leaves in GetPosition the index found or the
 * index to insert at, so the position must be read before the next search. The larger tests
 * compare it with a simpler model: sorted keys with lower_bound and upper_bound for Search, and
 * one Add after another for AddAll. Objects with equal keys are told apart by their pointers,
 * since text or key cannot show which one stands where.
 */
#include "foundation/mints.h"
#include "foundation/msorted_array.h"
#include "foundation/mstring.h"
#include "collection_support.h"
#include "test_objects.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

// With the default capacity of 0 even the first Add has to grow the array, so growth is exercised
// in most of the small tests too.
MSortedArray SortedOf(std::initializer_list<const char*> texts, int capacity = 0)
{
    MSortedArray a(capacity);
    for (const char* t : texts)
        a.Add(new MString(t));
    return a;
}

} // namespace

TEST(MSortedArray, AddStoresAtItsPlaceAndInFrontOfAnEqualObject)
{
    struct Case {
        const char* text;
        int index;
        const char* layout;
    };
    // With "bdf" stored, "e" belongs between d and f at 2, and a second "f" takes 2 and pushes the
    // old one to 3.
    const Case cases[] = {
        {"a", 0, "abdf"}, {"g", 3, "bdfg"}, {"e", 2, "bdef"}, {"c", 1, "bcdf"}, {"b", 0, "bbdf"}, {"f", 2, "bdff"},
    };
    for (const auto& c : cases) {
        MSortedArray a = SortedOf({"f", "b", "d"});
        ASSERT_EQ(Layout(a), "bdf");
        auto* added = new MString(c.text);
        EXPECT_EQ(a.Add(added), c.index) << c.text;
        EXPECT_EQ(a.At(c.index), added) << c.text; // the new object, not the equal old one
        EXPECT_EQ(Layout(a), c.layout) << c.text;
        EXPECT_EQ(a.GetHighest(), 3) << c.text;
    }

    MSortedArray d = SortedOf({"f", "b", "d"});
    // The layout would read "bddf" whichever of the two came first, so the pointers are compared.
    MObject* oldD = d.At(1);
    auto* newD = new MString("d");
    EXPECT_EQ(d.Add(newD), 1);
    EXPECT_EQ(d.At(1), newD);
    EXPECT_EQ(d.At(2), oldD);
}

TEST(MSortedArray, SearchFindsEveryKeyAmongManyAndPlacesTheMissingOnes)
{
    int destroyed = 0;
    std::vector<int> keys;
    for (int k = 0; k < 300; ++k)
        keys.push_back((k * 7) % 200 * 2); // even keys, many twice
    // The fixed seed makes a failure repeatable.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    MSortedArray a(3);
    for (int k : keys)
        a.Add(new Counted(k, &destroyed));
    ASSERT_EQ(a.Count(), 300);
    ASSERT_EQ(a.GetHighest(), 299);
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(dynamic_cast<Counted*>(a.At(i))->Key(), keys[static_cast<std::size_t>(i)]) << i;

    for (int k = -1; k <= 400; ++k) {
        Counted probe(k, nullptr);
        // The keys equal to k fill the range from lower up to, but not including, upper. An empty
        // range means that k is missing, and lower is then where it would go. The probes run from
        // -1 to 400 to cover places before the first key and after the last.
        const auto lower = std::lower_bound(keys.begin(), keys.end(), k) - keys.begin();
        const auto upper = std::upper_bound(keys.begin(), keys.end(), k) - keys.begin();
        MObject* found = a.Search(&probe);
        if (lower == upper) {
            EXPECT_EQ(found, nullptr) << k;
            EXPECT_EQ(a.GetPosition(), lower) << k; // the insertion index
            EXPECT_EQ(a.IndexOf(&probe), -1) << k;
        } else {
            ASSERT_NE(found, nullptr) << k;
            EXPECT_EQ(dynamic_cast<Counted*>(found)->Key(), k);
            // With two equal keys the search may stop at either one, so only the range is fixed.
            EXPECT_GE(a.GetPosition(), lower) << k;
            EXPECT_LT(a.GetPosition(), upper) << k;
            EXPECT_EQ(a.At(a.GetPosition()), found);
        }
    }
    // Searching and growing must not delete any of the stored objects.
    EXPECT_EQ(destroyed, 0);
}

TEST(MSortedArray, GrowsByFiveWhenFull)
{
    MSortedArray a(0);
    a.Add(new MString("m"));
    EXPECT_EQ(a.GetCapacity(), 5);
    for (const char* t : {"a", "z", "q", "b"})
        a.Add(new MString(t));
    // The five slots are exactly full here; growth waits for the sixth object.
    EXPECT_EQ(a.GetCapacity(), 5);
    a.Add(new MString("c"));
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(Layout(a), "abcmqz");
}

TEST(MSortedArray, ObjectsThatCannotBeComparedAreNeverFound)
{
    MSortedArray a = SortedOf({"b", "d", "f"});
    MString missing("c");
    EXPECT_EQ(a.IndexOf(&missing), -1);
    MString present("f");
    EXPECT_EQ(a.IndexOf(&present), 2);

    // Not sortable: not found, and stored at index 0.
    MInts number(5);
    EXPECT_EQ(a.Search(&number), nullptr);
    EXPECT_EQ(a.GetPosition(), 0);
    EXPECT_EQ(a.IndexOf(&number), -1);
    auto* stored = new MInts(7);
    EXPECT_EQ(a.Add(stored), 0);
    EXPECT_EQ(a.At(0), stored);
    // The '.' stands for the MInts, not for an empty slot: Layout prints it for anything that is
    // not an MString.
    EXPECT_EQ(Layout(a), ".bdf");

    // Another sortable class: every comparison is 0, and the search still ends.
    for (int size : {1, 2, 3, 7}) {
        // The sizes give the search ranges of different lengths to divide. As a comparison of 0
        // does not show equality here, Search must check more than that before it reports a find.
        MSortedArray strings(0);
        for (int i = 0; i < size; ++i)
            strings.Add(new MString(std::string(1, static_cast<char>('a' + i))));
        Agreeable other;
        EXPECT_EQ(strings.Search(&other), nullptr) << size;
        EXPECT_EQ(strings.IndexOf(&other), -1) << size;
        EXPECT_EQ(strings.Add(new Agreeable()), size) << size; // goes to the end
        EXPECT_EQ(strings.Count(), size + 1);
    }
    MSortedArray empty(2);
    EXPECT_EQ(empty.IndexOf(&missing), -1);
    EXPECT_EQ(empty.GetPosition(), 0);
}

TEST(MSortedArray, RemoveAndRemoveAtCloseUp)
{
    MSortedArray a = SortedOf({"b", "d", "f", "h"});
    MString d("d");
    // Remove looks for an equal object, so a separate "d" on the stack is enough to name the
    // stored one.
    EXPECT_EQ(a.Remove(&d), 1);
    EXPECT_EQ(Layout(a), "bfh");
    EXPECT_EQ(a.Remove(&d), 0);
    EXPECT_EQ(a.RemoveAt(2), 1); // the highest: nothing moves
    EXPECT_EQ(Layout(a), "bf");
    EXPECT_EQ(a.GetHighest(), 1);
    // Index 3 lies inside the 5 slots but holds nothing, and the highest index must not drop
    // because of it.
    EXPECT_EQ(a.RemoveAt(3), 0); // empty slot above the objects: nothing to remove
    EXPECT_EQ(a.GetHighest(), 1);
    EXPECT_EQ(a.RemoveAt(-1), 0);
    EXPECT_EQ(a.RemoveAt(a.GetCapacity()), 0);
    EXPECT_EQ(a.RemoveAt(0), 1);
    EXPECT_EQ(Layout(a), "f");
    MString f("f");
    EXPECT_EQ(a.IndexOf(&f), 0);
}

TEST(MSortedArray, CopiesAreSortedClones)
{
    MSortedArray a = SortedOf({"k", "c", "x"});
    auto clone = a.Clone();
    ASSERT_NE(clone, nullptr);
    auto& copy = dynamic_cast<MSortedArray&>(*clone);
    EXPECT_STREQ(copy.GetClassName(), "MSortedArray");
    EXPECT_EQ(Layout(copy), "ckx");
    EXPECT_NE(copy.At(0), a.At(0));
    // The clone keeps working as a sorted array, and adding to it leaves the original as it was.
    EXPECT_EQ(copy.Add(new MString("d")), 1);
    EXPECT_EQ(Layout(a), "ckx");
}

TEST(MSortedArray, FailedGrowthShowsItsBox)
{
    RecordedBoxes recorded;
    const auto& boxes = recorded.boxes;
    // Five slots plus five more would be 10, beyond the limit of 8. The refused object is deleted,
    // since the array had taken it over.
    ScopedSlotLimit limit(8);
    int destroyed = 0;
    MSortedArray a(5);
    for (int k = 0; k < 5; ++k)
        a.Add(new Counted(k, &destroyed));
    EXPECT_EQ(a.Add(new Counted(9, &destroyed)), -1);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.GetCapacity(), 5);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fehler in DIZ, zeile 889");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].owner, nullptr);
}

namespace {

// The objects of an array, slot by slot.
std::vector<MObject*> Slots(const MSortedArray& a)
{
    std::vector<MObject*> slots;
    for (int i = 0; i <= a.GetHighest(); ++i)
        slots.push_back(a.At(i));
    return slots;
}

} // namespace

TEST(MSortedArray, AddAllStoresEveryObjectWhereOneAddAfterAnotherWould)
{
    // Few keys, so that runs of equal objects are long and lie everywhere in the array (the
    // order among equals is what one Add after another gives, which is no stable order), and
    // many keys, so that most objects have no equal.
    struct Case {
        int stored, added, keys;
    };
    const Case cases[] = {{0, 1, 1},     {0, 2, 1},       {0, 40, 1},          {0, 40, 3},         {5, 40, 2},
                          {17, 1, 4},    {0, 300, 7},     {120, 300, 9},       {300, 9, 5},        {64, 64, 64},
                          {0, 1000, 40}, {1000, 1000, 3}, {50, 60, 1'000'000}, {0, 200, 1'000'000}};
    int destroyed = 0;
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            std::mt19937 random(seed);
            std::uniform_int_distribution<int> key(0, c.keys - 1);
            std::vector<std::unique_ptr<Counted>> objects;
            for (int i = 0; i < c.stored + c.added; ++i)
                objects.push_back(std::make_unique<Counted>(key(random), &destroyed));
            // Both arrays borrow the same objects, so the slots can be compared by pointer and
            // nothing is deleted twice; the unique_ptrs remain the owners.
            MSortedArray oneByOne(0, MCollection::kBorrow);
            MSortedArray together(0, MCollection::kBorrow);
            std::vector<MObject*> added;
            for (int i = 0; i < c.stored + c.added; ++i) {
                oneByOne.Add(objects[static_cast<std::size_t>(i)].get());
                // The first objects go into both arrays one by one. The rest are collected and
                // handed to AddAll in the same order, since that order decides how equal objects
                // end up.
                if (i < c.stored)
                    together.Add(objects[static_cast<std::size_t>(i)].get());
                else
                    added.push_back(objects[static_cast<std::size_t>(i)].get());
            }
            ASSERT_EQ(together.AddAll(added), 1);
            EXPECT_EQ(Slots(together), Slots(oneByOne))
                << c.stored << " stored, " << c.added << " added, " << c.keys << " keys, seed " << seed;
            EXPECT_EQ(together.GetHighest(), c.stored + c.added - 1);
            // The array goes on like one that was filled one by one.
            Counted last(0, nullptr);
            // Key 0 is the lowest there can be, so this insertion falls among any equal zeros at
            // the front, where a different order or state would show.
            EXPECT_EQ(together.Add(&last), oneByOne.Add(&last));
            EXPECT_EQ(Slots(together), Slots(oneByOne));
        }
    }
}

TEST(MSortedArray, AddAllRefusesWhatItCannotStoreAndLeavesEverythingAsItWas)
{
    int destroyed = 0;
    Counted one(1, &destroyed);
    Counted two(2, &destroyed);
    MObject* objects[] = {&two, &one};

    // A mode that stores clones.
    MSortedArray clones(0, MCollection::kCloneAndDelete);
    // AddAll stores the very pointers it is given, so it refuses a mode in which the array has to
    // hold clones.
    EXPECT_EQ(clones.AddAll(objects), 0);
    EXPECT_EQ(clones.GetHighest(), -1);

    // An object that is not sortable.
    MSortedArray borrowed(0, MCollection::kBorrow);
    borrowed.Add(&one);
    MInts number(3);
    MObject* mixed[] = {&two, &number};
    // One object that cannot be sorted refuses the whole call; storing the other one first would
    // leave the array half changed.
    EXPECT_EQ(borrowed.AddAll(mixed), 0);
    EXPECT_EQ(Slots(borrowed), std::vector<MObject*>{&one});

    // More objects than the slots may hold.
    {
        // One stored object and two new ones need 3 slots, one more than the limit.
        ScopedSlotLimit limit(2);
        MSortedArray small(1, MCollection::kBorrow);
        small.Add(&one);
        EXPECT_EQ(small.AddAll(objects), 0);
        EXPECT_EQ(Slots(small), std::vector<MObject*>{&one});
    }

    // Nothing to add.
    EXPECT_EQ(borrowed.AddAll({}), 1);
    EXPECT_EQ(Slots(borrowed), std::vector<MObject*>{&one});
    // None of the refusals may delete an object; these live on the stack and belong to the test.
    EXPECT_EQ(destroyed, 0);

    // In mode 2 the array takes what it stored.
    {
        MSortedArray owning(0, MCollection::kTakeAndDelete);
        // Given as 5, 4 to show that the objects are sorted on the way in. Leaving the block
        // destroys the array and both objects with it.
        MObject* owned[] = {new Counted(5, &destroyed), new Counted(4, &destroyed)};
        EXPECT_EQ(owning.AddAll(owned), 1);
        EXPECT_EQ(dynamic_cast<Counted*>(owning.At(0))->Key(), 4);
    }
    EXPECT_EQ(destroyed, 2);
}
