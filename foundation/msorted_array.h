// A slot array kept in ascending order by the comparison operators of MSortable, without
// holes (objects in slots 0 … highest). Searches halve the range.
//
// All objects in one sorted array, and every object searched for, belong to one sortable
// class; with mixed classes every comparison answers 0 and a search ends "not found".
#pragma once
#include <span>

#include "foundation/mcollection.h"

class MSortable;

class MSortedArray : public MCollection {
public:
    explicit MSortedArray(int capacity = 0, int mode = kTakeAndDelete);
    MSortedArray(const MSortedArray& other);

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;

    // Removes the object of slot i (deleted in modes 0 and 2) and closes up the slots above.
    // 0 outside the array or for an empty slot.
    int RemoveAt(int i) override;
    // Stores the object at its place in the order, in front of an equal object the search
    // finds; grows by 5 slots when full. The index, or −1 when it could not be stored.
    virtual int Add(MObject* object);
    // Removes an object equal to the given one; 0 when there is none.
    virtual int Remove(MObject* object);
    // Stores the objects exactly where one Add after another, in their order, would store
    // them (so also the order among equal objects is the same), without moving the slots
    // once per object: for many objects at once. For the modes that store the pointers
    // themselves (2 and 3) and objects whose operators give one order: of two objects exactly
    // one of <, == and > holds, == being an equivalence. 1 when every object is stored;
    // 0, with nothing stored and the objects still the caller's, when the mode clones, an
    // object is not sortable or the slots cannot be had.
    int AddAll(std::span<MObject* const> objects);

    // Index of an equal object, or −1.
    int IndexOf(MObject* object);
    // An equal object, or null; leaves the found index, or the index at which the object
    // would be inserted, in position.
    MObject* Search(MObject* object);
    int GetPosition() const { return position_; }

private:
    // The operators of the stored object in slot i against x; 0 for a slot that does not
    // hold a sortable object.
    bool Greater(int i, const MSortable& x) const;
    bool Equal(int i, const MSortable& x) const;
    bool Less(int i, const MSortable& x) const;
    const MSortable* SortableAt(int i) const;

    int low_ = 0;
    int high_ = 0;
    int mid_ = 0;
    int position_ = 0;
};
