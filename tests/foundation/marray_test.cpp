/*
 * Checks MArray, an array of object pointers whose slots may be empty. The tests fill it from a
 * short text such as "a.b", run one operation and compare the text Layout gives back, along with
 * the capacity and the highest index. Layout stops at the highest index, so a trailing '.' means
 * that this index lies above the last object. The mode decides who deletes the objects: arrays
 * made here without a mode take them over, while mode 3 leaves them to the caller. The current
 * index belongs to First, Next, Prev and Last; storing an object does not move it.
 */
#include "foundation/marray.h"
#include "foundation/mints.h"
#include "foundation/mstring.h"
#include "collection_support.h"
#include "test_objects.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An array of the given capacity with one single-letter string per letter of layout;
// '.' leaves the slot empty.
MArray Filled(int capacity, std::string_view layout)
{
    // A trailing '.' in layout stores nothing and so does not raise the highest index: "a.b."
    // reads back as "a.b".
    MArray a(capacity);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] != '.')
            a.PutAt(new MString(std::string(1, layout[i])), static_cast<int>(i));
    }
    return a;
}

} // namespace

TEST(MArray, ConstructionGivesEmptySlots)
{
    // An empty array has highest index -1 and current index 0. At answers null for an index
    // outside the array just as for an empty slot, so null alone does not tell the two apart.
    const MArray a(4, 3);
    EXPECT_STREQ(a.GetClassName(), "MArray");
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_EQ(a.GetLastIndex(), 3);
    EXPECT_EQ(a.GetHighest(), -1);
    EXPECT_EQ(a.GetMode(), 3);
    EXPECT_EQ(a.GetCurrent(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.IsStorable(), 1);
    EXPECT_EQ(a.IsSortable(), 0);
    EXPECT_EQ(a.At(0), nullptr);
    EXPECT_EQ(a.At(-1), nullptr);
    EXPECT_EQ(a.At(4), nullptr);
}

TEST(MArray, AddTakesTheFirstEmptySlotAndGrowsBySixWhenFull)
{
    struct Case {
        int capacity;
        const char* layout;
        int index;
        int capacityAfter;
        int highestAfter;
        const char* layoutAfter;
    };
    // Only a full array grows: 4 slots holding "abcd" become 4 + 6 = 10 and the new object goes to
    // 4. With "a.b" it fills slot 1, and the highest index stays 2.
    const Case cases[] = {
        {0, "", 0, 6, 0, "n"},
        {4, "a.b", 1, 4, 2, "anb"},
        {4, "abcd", 4, 10, 4, "abcdn"},
        {4, ".b", 0, 4, 1, "nb"},
    };
    for (const auto& c : cases) {
        MArray a = Filled(c.capacity, c.layout);
        EXPECT_EQ(a.Add(new MString("n")), c.index) << c.layout;
        EXPECT_EQ(a.GetCapacity(), c.capacityAfter) << c.layout;
        EXPECT_EQ(a.GetHighest(), c.highestAfter) << c.layout;
        EXPECT_EQ(Layout(a), c.layoutAfter) << c.layout;
    }
}

TEST(MArray, AddFindsTheFirstHoleWhateverMadeIt)
{
    struct Case {
        const char* what;
        // Each operation starts from "abcd" in 6 slots. If Add is ever made to remember where to
        // start looking, all of these have to keep that memory right, or Add will pass over a
        // freed slot.
        void (*operation)(MArray&);
        const char* layoutAfter; // after the operation and Add of "n"
    };
    const Case cases[] = {
        {"DeleteAt", [](MArray& a) { a.DeleteAt(1); }, "ancd"},
        {"RemoveAt", [](MArray& a) { a.RemoveAt(0); }, "bcdn"},
        {"MoveTo", [](MArray& a) { a.MoveTo(5, 0); }, "nbcd.a"},
        {"MoveBefore", [](MArray& a) { a.MoveBefore(2, 0); }, "bacdn"},
        {"InsertGap", [](MArray& a) { a.InsertGap(2); }, "abncd"},
        {"DeleteAll", [](MArray& a) { a.DeleteAll(); }, "n"},
        {"PutAt", [](MArray& a) { a.PutAt(nullptr, 3); }, "abcn"},
        {"Pack",
         [](MArray& a) {
             // Add fills the hole at 0 before another is made at 2, giving "xb.d"; Pack closes it,
             // and the next free slot is 3.
             a.DeleteAt(0);
             a.Add(new MString("x"));
             a.DeleteAt(2);
             a.Pack();
         },
         "xbdn"},
    };
    for (const auto& c : cases) {
        MArray a(6);
        for (const char* t : {"a", "b", "c", "d"})
            a.Add(new MString(t));
        c.operation(a);
        a.Add(new MString("n"));
        EXPECT_EQ(Layout(a), c.layoutAfter) << c.what;
    }
}

TEST(MArray, GrowthAmountsOfPutAtInsertAtAndMoveTo)
{
    MArray put = Filled(4, "ab");
    // PutAt grows to the index plus 6, here 20 + 6 = 26, and leaves the slots between empty.
    EXPECT_EQ(put.PutAt(new MString("z"), 20), 1);
    EXPECT_EQ(put.GetCapacity(), 26);
    EXPECT_EQ(put.GetHighest(), 20);
    EXPECT_EQ(put.Count(), 3);
    put.PutAt(new MString("y"), -1); // refused, and deleted rather than leaked
    EXPECT_EQ(put.Count(), 3);

    MArray full = Filled(4, "abcd");
    // InsertAt grows by 10 when the top slot is in use, 4 + 10 = 14, and moves b, c and d up by
    // one.
    EXPECT_EQ(full.InsertAt(new MString("n"), 1), 1);
    EXPECT_EQ(full.GetCapacity(), 14);
    EXPECT_EQ(Layout(full), "anbcd");
    EXPECT_EQ(full.GetHighest(), 4);

    MArray lastIndex = Filled(4, "a");
    EXPECT_EQ(lastIndex.InsertAt(new MString("n"), 3), 1); // the last index also grows
    EXPECT_EQ(lastIndex.GetCapacity(), 14);
    EXPECT_EQ(Layout(lastIndex), "a..n");
    EXPECT_EQ(lastIndex.InsertAt(new MString("x"), 14), 0); // beyond the array

    MArray roomy = Filled(6, "ab");
    EXPECT_EQ(roomy.InsertAt(new MString("n"), 0), 1); // room at the top: no growth
    EXPECT_EQ(roomy.GetCapacity(), 6);
    EXPECT_EQ(Layout(roomy), "nab");

    MArray move = Filled(4, "ab");
    // MoveTo grows to the target plus 8, here 10 + 8 = 18. Slot 0 is left empty, not closed up.
    EXPECT_EQ(move.MoveTo(10, 0), 1);
    EXPECT_EQ(move.GetCapacity(), 18);
    EXPECT_EQ(move.GetHighest(), 10);
    EXPECT_EQ(Layout(move), ".b........a");
}

TEST(MArray, PutAtReplacesTheObjectInItsSlot)
{
    int destroyed = 0;
    MArray a(4);
    auto* first = new Counted(1, &destroyed);
    a.PutAt(first, 2);
    // Deleting the old occupant before comparing the pointers would leave the slot pointing at a
    // destroyed object.
    a.PutAt(first, 2); // the same pointer again: kept, not deleted
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a.At(2), first);
    a.PutAt(new Counted(2, &destroyed), 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dynamic_cast<Counted*>(a.At(2))->Key(), 2);
    EXPECT_EQ(a.GetHighest(), 2);
    EXPECT_EQ(a.Count(), 1);
}

TEST(MArray, DeleteAtLeavesAHoleAndRecomputesHighest)
{
    MArray a = Filled(6, "abc");
    EXPECT_EQ(a.DeleteAt(1), 1);
    EXPECT_EQ(Layout(a), "a.c");
    // Slot 1 is already empty, so the highest index must fall past it to 0 and not just by one.
    EXPECT_EQ(a.DeleteAt(2), 1);
    EXPECT_EQ(a.GetHighest(), 0);
    // The result tells whether the index lies in the array, not whether an object was there.
    EXPECT_EQ(a.DeleteAt(5), 1); // an empty slot inside the array
    EXPECT_EQ(a.DeleteAt(6), 0);
    EXPECT_EQ(a.DeleteAt(-1), 0);
    EXPECT_EQ(a.DeleteAt(0), 1);
    EXPECT_EQ(a.GetHighest(), -1);
    EXPECT_EQ(a.Count(), 0);
}

TEST(MArray, RemoveAtClosesTheGapOnlyBelowTheHighestObject)
{
    MArray middle = Filled(4, "abc");
    EXPECT_EQ(middle.RemoveAt(1), 1);
    EXPECT_EQ(Layout(middle), "ac");
    EXPECT_EQ(middle.GetHighest(), 1);
    EXPECT_EQ(middle.At(2), nullptr);

    MArray top = Filled(4, "a.c");
    EXPECT_EQ(top.RemoveAt(2), 1); // nothing above to close up
    EXPECT_EQ(top.GetHighest(), 0);
    EXPECT_EQ(Layout(top), "a");
    EXPECT_EQ(top.RemoveAt(4), 0);

    struct Case {
        const char* layout;
        int index;
        int result;
        const char* layoutAfter;
    };
    // CloseGap acts only on an empty slot below the highest object. Anything else answers 0 and
    // leaves the layout alone.
    const Case gaps[] = {
        {"a.bc", 1, 1, "abc"}, {".abc", 0, 1, "abc"}, {"a.bc", 0, 0, "a.bc"}, // occupied
        {"a.b.", 3, 0, "a.b"},                                                // above the highest object
        {"a.b", 2, 0, "a.b"},                                                 // the highest object itself
        {"a.b", -1, 0, "a.b"}, {"a.b", 6, 0, "a.b"},
    };
    for (const auto& c : gaps) {
        MArray a = Filled(6, c.layout);
        EXPECT_EQ(a.CloseGap(c.index), c.result) << c.layout << " at " << c.index;
        EXPECT_EQ(Layout(a), c.layoutAfter) << c.layout << " at " << c.index;
    }
}

TEST(MArray, MoveBeforePutsTheObjectInFrontOfTheTarget)
{
    struct Case {
        const char* layout;
        int target;
        int source;
        int result;
        const char* layoutAfter;
    };
    // The target names the object to stand in front of, so the final index can differ. Moving W
    // (1) before Z (4) in "VWXYZ" gives "VXYWZ": W ends at 3, because its old slot closes up.
    const Case cases[] = {
        {"VWXYZ", 4, 1, 1, "VXYWZ"},  {"VWXYZ", 1, 3, 1, "VYWXZ"},
        {"VWXYZ", 0, 4, 1, "ZVWXY."},                              // the top slot empties; highest stays as a bound
        {"VW.YZ", 2, 0, 1, "WVYZ"},                                // an empty target: the source's gap closes
        {"VWXYZ", 2, 2, 0, "VWXYZ"},  {"V.XYZ", 3, 1, 0, "V.XYZ"}, // empty source
        {"VWXYZ", -1, 1, 0, "VWXYZ"},
    };
    for (const auto& c : cases) {
        MArray a = Filled(5, c.layout);
        EXPECT_EQ(a.MoveBefore(c.target, c.source), c.result) << c.layout << " " << c.target << "<-" << c.source;
        EXPECT_EQ(Layout(a), c.layoutAfter) << c.layout << " " << c.target << "<-" << c.source;
        // The layouts have at most one '.', so the find test takes off 1 for those and 0 for the
        // rest. A move must neither lose nor double an object.
        EXPECT_EQ(a.Count(), 5 - static_cast<int>(std::string_view(c.layout).find('.') != std::string_view::npos));
    }

    MArray grow = Filled(5, "VW");
    EXPECT_EQ(grow.MoveBefore(7, 0), 1); // beyond the array: grows to target + 8
    EXPECT_EQ(grow.GetCapacity(), 15);
    // V goes to 7, then the gap it left at 0 closes and everything slides down by one, so V ends
    // at 6.
    EXPECT_EQ(Layout(grow), "W.....V");
}

TEST(MArray, MoveToPackAndCopyTo)
{
    MArray a = Filled(6, "a.b.c");
    EXPECT_EQ(a.MoveTo(1, 4), 1);
    EXPECT_EQ(Layout(a), "acb..");
    EXPECT_EQ(a.GetHighest(), 4); // moving out of the top slot leaves highest as it was
    EXPECT_EQ(a.MoveTo(0, 2), 0); // occupied target
    EXPECT_EQ(a.MoveTo(3, 4), 0); // empty source

    // highest is only a bound here (slot 3 is empty); a gap below keeps it inside the array.
    MArray bound = Filled(4, "ab.d");
    EXPECT_EQ(bound.MoveTo(2, 3), 1);
    EXPECT_EQ(bound.GetHighest(), 3);
    // a, b and d move to 1, 2 and 3, which just fits. Raising the highest index by one without
    // looking would give 4, which is no index of a 4-slot array.
    EXPECT_EQ(bound.InsertGap(0), 1);
    EXPECT_EQ(bound.GetCapacity(), 4);
    EXPECT_EQ(bound.GetHighest(), 3);
    EXPECT_EQ(Layout(bound), ".abd");

    MArray holes = Filled(8, ".a..b.c");
    holes.Pack();
    EXPECT_EQ(Layout(holes), "abc");
    EXPECT_EQ(holes.GetHighest(), 2);
    EXPECT_EQ(holes.GetCapacity(), 8);

    // The original lives on the stack, so the array must be in a mode that does not delete what it
    // holds.
    MArray borrowing(4, 3);
    MString original("x");
    borrowing.PutAt(&original, 0);
    EXPECT_EQ(borrowing.CopyTo(2, 0), 1);
    EXPECT_EQ(Layout(borrowing), "x.x");
    EXPECT_NE(borrowing.At(2), &original); // a clone, whatever the mode
    EXPECT_EQ(borrowing.CopyTo(2, 0), 0);  // occupied target
    EXPECT_EQ(borrowing.CopyTo(1, 3), 0);  // empty source
    EXPECT_EQ(borrowing.CopyTo(4, 0), 0);  // outside the array
    delete borrowing.At(2);                // mode 3 leaves the clone to its taker
}

TEST(MArray, IterationAndCurrent)
{
    // Running off either end parks the current index just outside the array: at the capacity going
    // up, at -1 going down. From there a step back finds the nearest object again, as the Prev and
    // Next calls below show.
    MArray empty(4);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.GetCurrent(), 4);
    EXPECT_EQ(empty.Last(), nullptr);
    EXPECT_EQ(empty.GetCurrent(), -1);

    MArray a = Filled(6, ".a.b");
    EXPECT_EQ(a.First(), a.At(1));
    EXPECT_EQ(a.GetCurrent(), 1);
    EXPECT_EQ(a.Next(), a.At(3));
    EXPECT_EQ(a.GetCurrent(), 3);
    EXPECT_EQ(a.Next(), nullptr);
    EXPECT_EQ(a.GetCurrent(), 6);
    EXPECT_EQ(a.Prev(), a.At(3));
    EXPECT_EQ(a.Prev(), a.At(1));
    EXPECT_EQ(a.Prev(), nullptr);
    EXPECT_EQ(a.GetCurrent(), -1);
    EXPECT_EQ(a.Next(), a.At(1));
    EXPECT_EQ(a.Last(), a.At(3));
    EXPECT_EQ(a.GetCurrent(), 3);
    // The new object lands in slot 0, below the current one, which must stay at 3.
    a.Add(new MString("c")); // storing leaves current alone
    EXPECT_EQ(a.GetCurrent(), 3);

    // The cast without a check is right only because this array holds nothing but MString objects.
    // The last argument of FirstThat is passed through and not used here.
    auto startsWith = [](MObject* object, int letter, int) {
        return static_cast<int>(static_cast<MString*>(object)->GetText()[0] == letter);
    };
    EXPECT_EQ(a.FirstThat(startsWith, 'b', 0), a.At(3));
    EXPECT_EQ(a.GetCurrent(), 3);
    EXPECT_EQ(a.FirstThat(startsWith, 'q', 0), nullptr);
}

TEST(MArray, CopiesCloneEveryObjectIntoTheSameSlot)
{
    MArray a = Filled(5, "a.b");
    // Moves the current index to 2, so that the 0 expected in the copy shows it is not carried
    // over.
    a.Last();
    const MArray copy(a);
    EXPECT_EQ(copy.GetCapacity(), 5);
    EXPECT_EQ(copy.GetHighest(), 2);
    EXPECT_EQ(copy.GetCurrent(), 0);
    EXPECT_EQ(copy.GetMode(), a.GetMode());
    EXPECT_EQ(Layout(copy), "a.b");
    EXPECT_NE(copy.At(0), a.At(0));
    // Changing the original after copying shows that the copy holds its own objects; the clone
    // made later has the new text.
    static_cast<MString*>(a.At(0))->Assign("changed");
    EXPECT_EQ(Layout(copy), "a.b");

    auto clone = a.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Layout(dynamic_cast<MArray&>(*clone)), "changed.b");
}

TEST(MArray, HoldsMInts)
{
    MArray a(0);
    for (std::int16_t v : {7, -3, 32767})
        a.Add(new MInts(v));
    std::vector<int> values;
    // Null ends the loop, which works as long as First and Next skip empty slots and never hand
    // one out.
    for (MObject* o = a.First(); o != nullptr; o = a.Next())
        values.push_back(static_cast<MInts*>(o)->value);
    EXPECT_EQ(values, (std::vector<int>{7, -3, 32767}));
    EXPECT_STREQ(a.At(0)->GetClassName(), "MInts");
    EXPECT_EQ(a.At(0)->IsSortable(), 0);
    auto clone = a.At(2)->Clone();
    EXPECT_EQ(dynamic_cast<MInts&>(*clone).value, 32767);
}

TEST(MArray, FailedGrowthShowsItsBoxAndStoresNothing)
{
    RecordedBoxes recorded;
    const auto& boxes = recorded.boxes;
    // With 8 slots and a limit of 12, Add wants 8 + 6 = 14 and PutAt at index 13 wants 13 + 6 =
    // 19, so both must fail.
    ScopedSlotLimit limit(12);
    // Declared before the array, because the array's destructor deletes the objects and they still
    // count into this.
    int destroyed = 0;

    MArray a(8);
    for (int i = 0; i < 8; ++i)
        a.PutAt(new Counted(i, &destroyed), i);
    EXPECT_EQ(a.Add(new Counted(8, &destroyed)), -1); // 8 + 6 slots is beyond the limit
    EXPECT_EQ(a.PutAt(new Counted(9, &destroyed), 7 + 6), 0);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.Count(), 8);
    EXPECT_EQ(destroyed, 2); // mode 2 took both refused objects
    ASSERT_EQ(boxes.size(), 2u);
    // Add and PutAt have different texts, compared word for word, so the number in each is part of
    // the expected behaviour.
    EXPECT_EQ(boxes[0].text, "Fehler in DIZ, zeile 545");
    EXPECT_EQ(boxes[1].text, "Fehler in DIZ, zeile 603");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.flags & MB_TYPEMASK, MB_OK);
    }

    // A failed growth in InsertGap moves nothing and loses nothing; it shows no box.
    EXPECT_EQ(a.InsertAt(new Counted(10, &destroyed), 0), 0);
    EXPECT_EQ(dynamic_cast<Counted*>(a.At(7))->Key(), 7);
    EXPECT_EQ(a.Count(), 8);
    EXPECT_EQ(boxes.size(), 2u);
    // Grow takes a total number of slots, not an increase: a negative one is refused, and one
    // below the capacity succeeds without doing anything.
    EXPECT_EQ(a.Grow(-6), 0);
    EXPECT_EQ(a.Grow(2), 1); // fewer slots than there are: nothing shrinks
    EXPECT_EQ(a.GetCapacity(), 8);
}
