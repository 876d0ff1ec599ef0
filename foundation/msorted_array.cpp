#include "foundation/msorted_array.h"

#include "foundation/msortable.h"
#include "platform/user/dialogs/message_box.h"

MSortedArray::MSortedArray(int capacity, int mode) : MCollection(capacity, mode)
{
    MSortedArray::InitMembers();
    MSortedArray::SetClassInfo();
}

MSortedArray::MSortedArray(const MSortedArray& other) : MCollection(other)
{
    MSortedArray::InitMembers();
    MSortedArray::SetClassInfo();
}

std::int32_t MSortedArray::SetClassInfo() { return AssignClassInfo("MSortedArray"); }

std::unique_ptr<MObject> MSortedArray::Clone() const { return CloneOf(*this); }

void MSortedArray::InitMembers() {}

const MSortable* MSortedArray::SortableAt(int i) const
{
    // IsSortable answers 1 exactly for the classes below MSortable, so the cast needs no
    // run-time check (this runs at every step of every search).
    MObject* object = At(i);
    return object != nullptr && object->IsSortable() ? static_cast<const MSortable*>(object) : nullptr;
}

bool MSortedArray::Greater(int i, const MSortable& x) const
{
    const MSortable* a = SortableAt(i);
    return a != nullptr && (*a > x) != 0;
}

bool MSortedArray::Equal(int i, const MSortable& x) const
{
    const MSortable* a = SortableAt(i);
    return a != nullptr && (*a == x) != 0;
}

bool MSortedArray::Less(int i, const MSortable& x) const
{
    const MSortable* a = SortableAt(i);
    return a != nullptr && (*a < x) != 0;
}

MObject* MSortedArray::Search(MObject* object)
{
    // 1. Nothing to search, or nothing to compare with.
    const MSortable* x = object != nullptr && object->IsSortable() ? dynamic_cast<const MSortable*>(object) : nullptr;
    if (highest_ == -1 || x == nullptr) {
        position_ = 0;
        return nullptr;
    }
    // 2. The whole occupied range.
    low_ = 0;
    high_ = highest_;
    mid_ = (high_ - low_) / 2;
    int found = -1;
    // 3. The ends first.
    if (Greater(low_, *x)) {
        position_ = 0;
    } else if (Equal(low_, *x)) {
        found = low_;
    } else if (Equal(high_, *x)) {
        found = high_;
    } else if (Less(high_, *x)) {
        position_ = high_ + 1;
    } else {
        // 4. Halving.
        for (;;) {
            if (Equal(mid_, *x)) {
                found = mid_;
                break;
            }
            if (Greater(mid_, *x)) {
                high_ = mid_;
            } else if (Less(mid_, *x)) {
                low_ = mid_;
            } else {
                // Neither equal, greater nor less: objects of another class. Not found, and
                // the object would go to the end.
                position_ = highest_ + 1;
                break;
            }
            mid_ = low_ + (high_ - low_) / 2;
            if (mid_ == low_) {
                position_ = high_;
                break;
            }
        }
    }
    // 5. The result.
    if (found < 0)
        return nullptr;
    position_ = found;
    return At(found);
}

int MSortedArray::IndexOf(MObject* object) { return Search(object) != nullptr ? position_ : -1; }

int MSortedArray::Add(MObject* object)
{
    // 1. A full array grows by 5 slots.
    if (highest_ == GetLastIndex() && !Grow(GetLastIndex())) {
        MessageBox(nullptr, "Fehler in DIZ, zeile 889", "", MB_OK);
        Refuse(object);
        return -1;
    }
    MObject* stored = StoredForm(object);
    if (stored == nullptr) {
        Refuse(object);
        return -1;
    }
    // 2. The place in the order.
    Search(object);
    // 3. Room at that place.
    if (position_ <= highest_)
        InsertGap(position_);
    else
        ++highest_;
    // 4. The object or its clone.
    SetSlot(position_, stored);
    return position_;
}

int MSortedArray::Remove(MObject* object)
{
    if (Search(object) == nullptr)
        return 0;
    return RemoveAt(position_);
}

int MSortedArray::RemoveAt(int i)
{
    // An empty slot above the highest object holds nothing to remove.
    if (!InRange(i) || i > highest_)
        return 0;
    ReleaseSlot(i);
    if (i != highest_)
        ShiftDown(i);
    --highest_;
    return 1;
}
