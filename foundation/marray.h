// An indexable slot array of objects; empty slots may lie anywhere. Searches are linear.
#pragma once
#include "foundation/mcollection.h"

class MArray : public MCollection {
public:
    explicit MArray(int capacity = 0, int mode = kTakeAndDelete);
    MArray(const MArray& other);

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;

    // DeleteAt(i), then CloseGap(i); 0 when i is outside the array.
    int RemoveAt(int i) override;
    // Stores the object in the first empty slot, growing by 6 slots when there is none;
    // the index, or −1 when it could not be stored.
    virtual int Add(MObject* object);
    // Stores the object in slot i, replacing (and in modes 0 and 2 deleting) what is there;
    // grows to i + 6 slots for an index beyond the array. 1 when stored.
    virtual int PutAt(MObject* object, int i);
    // InsertGap(i), then PutAt(object, i); 0 when no gap could be opened.
    virtual int InsertAt(MObject* object, int i);
    // Empties slot i (deleting its object in modes 0 and 2); 0 outside the array.
    virtual int DeleteAt(int i);
    // Closes the empty slot i below the highest object by moving the slots above it down.
    virtual int CloseGap(int i);
    // Moves all objects to slots 0 … Count() − 1, keeping their order.
    virtual void Pack();
    // Moves the object of slot s into the empty slot t.
    virtual int MoveTo(int t, int s);
    // Moves the object of slot s in front of the object in slot t; the objects between
    // close up.
    virtual int MoveBefore(int t, int s);
    // Stores a clone of the object in slot s into the empty slot t, whatever the mode.
    virtual int CopyTo(int t, int s);

private:
    // Stores an object already in stored form into slot i; raises highest.
    void Place(MObject* stored, int i);
};
