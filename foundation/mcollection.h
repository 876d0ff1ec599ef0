// The common part of the slot arrays: a growable array of object pointers, empty slots
// null, and an ownership mode that says whether stored objects are clones and whether the
// collection deletes them.
//
// An object handed to a store that cannot keep it (index out of range, growth failed) is
// deleted in mode 2, where the collection has taken it, and stays the caller's otherwise.
//
// Indices, counts and capacities are int, so a directory of 100,000 pictures fits.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/mstorable.h"

class MCollection : public MStorable {
public:
    // Ownership modes: what is stored, and whether removing deletes it.
    static constexpr int kCloneAndDelete = 0; // a clone is stored; deleted on removal
    static constexpr int kCloneAndKeep = 1;   // a clone is stored; left alive on removal
    static constexpr int kTakeAndDelete = 2;  // the pointer itself; deleted on removal
    static constexpr int kBorrow = 3;         // the pointer itself; left alive on removal

    // Test for FirstThat: the object and the two values given to FirstThat.
    using TestFunction = int (*)(MObject* object, int value1, int value2);

    MCollection& operator=(const MCollection&) = delete;
    // Modes 0 and 2 delete every stored object.
    ~MCollection() override;

    // Initial values for the constructors: no slots, mode 2.
    void InitMembers() override;
    // Collections have no stored form; nothing is written.
    int Store(File& file) const override;

    // Number of occupied slots.
    virtual int Count() const;
    // 1 when 0 ≤ i ≤ lastIndex and slot i holds an object.
    virtual int IsOccupied(int i) const;
    // Opens an empty slot at i by moving slots i … lastIndex − 1 up by one, growing by 10
    // slots first when the last slot is occupied or i is the last index. 0 for an index
    // outside the array, or when the growth fails (nothing moves then).
    virtual int InsertGap(int i);
    virtual int RemoveAt(int i) = 0;
    // The object in slot i; null outside the array or for an empty slot.
    virtual MObject* At(int i) const;
    // Iteration over the occupied slots; each sets current to the slot it answers.
    // Past the end: current = lastIndex + 1; before the start: current = −1.
    virtual MObject* First();
    virtual MObject* Next();
    virtual MObject* Prev();
    virtual MObject* Last();
    // The first object (in First/Next order) for which test answers non-zero.
    virtual MObject* FirstThat(TestFunction test, int value1, int value2);
    // Deletes every stored object whatever the mode; the collection is empty afterwards.
    virtual void DeleteAll();

    // Makes the array k + 6 slots long (never shorter); 0 when k + 5 < 0 or the memory
    // cannot be had, and then the array is unchanged.
    int Grow(int k);
    // Highest index that holds an object; −1 when empty. An upper bound in an MArray.
    int GetHighest() const { return highest_; }

    int GetCapacity() const { return capacity_; }
    int GetLastIndex() const { return capacity_ - 1; }
    int GetCurrent() const { return current_; }
    int GetMode() const { return mode_; }

    // The largest slot array a collection may have; a growth beyond it fails as when memory
    // runs out. Tests lower it to reach those failures.
    static int SlotLimit();
    static void SetSlotLimit(int slots);
    static constexpr int kDefaultSlotLimit = 1 << 24;

protected:
    MCollection(int capacity, int mode);
    // The copy: same capacity and mode, a clone of every stored object in the same slot.
    MCollection(const MCollection& other);

    // True when the mode deletes objects on removal (modes 0 and 2).
    bool OwnsObjects() const { return mode_ == kCloneAndDelete || mode_ == kTakeAndDelete; }
    // True when stores keep a clone (modes 0 and 1).
    bool ClonesObjects() const { return mode_ == kCloneAndDelete || mode_ == kCloneAndKeep; }
    // What a store of object puts into a slot: a clone (modes 0 and 1, null when memory runs
    // out) or the object itself.
    MObject* StoredForm(MObject* object) const;
    // For an object that could not be stored: in mode 2 the collection has taken it, so it
    // is deleted rather than lost.
    void Refuse(MObject* object) const;
    // Empties slot i, deleting its object in modes 0 and 2.
    void ReleaseSlot(int i);
    // Moves slots i + 1 … lastIndex down by one and empties the last slot.
    void ShiftDown(int i);

    MObject* Slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    // Every store into a slot goes through here, so the free-slot hint stays right.
    void SetSlot(int i, MObject* object)
    {
        slots_[static_cast<std::size_t>(i)] = object;
        if (object == nullptr)
            NoteEmptied(i);
    }
    // Slot i, or one above it, may have become empty.
    void NoteEmptied(int i) { firstFree_ = std::min(firstFree_, i); }
    bool InRange(int i) const { return i >= 0 && i < capacity_; }

    int current_ = -1;
    int highest_ = -1;
    int mode_ = kTakeAndDelete;
    // No slot below this index is empty: Add of MArray starts its search here, so that
    // appending to a long array without holes does not rescan it every time.
    int firstFree_ = 0;

private:
    // Sets the number of slots, new ones null; false, and nothing changed, when the memory
    // cannot be had or n is beyond the slot limit.
    bool ResizeSlots(int n);

    std::vector<MObject*> slots_;
    int capacity_ = 0;
};
