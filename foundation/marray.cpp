#include "foundation/marray.h"

#include <algorithm>

#include "platform/user/dialogs/message_box.h"

namespace {

void ShowError(const char* text) { MessageBox(nullptr, text, "", MB_OK); }

} // namespace

MArray::MArray(int capacity, int mode) : MCollection(capacity, mode)
{
    MArray::InitMembers();
    MArray::SetClassInfo();
}

MArray::MArray(const MArray& other) : MCollection(other)
{
    MArray::InitMembers();
    MArray::SetClassInfo();
}

std::int32_t MArray::SetClassInfo() { return AssignClassInfo("MArray"); }

std::unique_ptr<MObject> MArray::Clone() const { return CloneOf(*this); }

void MArray::InitMembers() {}

void MArray::Place(MObject* stored, int i)
{
    SetSlot(i, stored);
    highest_ = std::max(highest_, i);
}

int MArray::Add(MObject* object)
{
    MObject* stored = StoredForm(object);
    if (stored == nullptr) {
        Refuse(object);
        return -1;
    }
    for (int i = firstFree_; i <= GetLastIndex(); ++i) {
        if (Slot(i) == nullptr) {
            firstFree_ = i + 1;
            Place(stored, i);
            return i;
        }
    }
    const int index = GetCapacity();
    firstFree_ = index;
    if (!Grow(index)) {
        ShowError("Fehler in DIZ, zeile 545");
        if (stored != object)
            delete stored;
        Refuse(object);
        return -1;
    }
    Place(stored, index);
    return index;
}

int MArray::PutAt(MObject* object, int i)
{
    if (i < 0) {
        Refuse(object);
        return 0;
    }
    // Storing the pointer that is already there must not delete it first.
    if (i <= GetLastIndex() && object != nullptr && Slot(i) == object && !ClonesObjects())
        return 1;
    if (i > GetLastIndex() && !Grow(i)) {
        ShowError("Fehler in DIZ, zeile 603");
        Refuse(object);
        return 0;
    }
    // The clone is made before the old object goes: object may be the one in slot i.
    MObject* stored = StoredForm(object);
    if (object != nullptr && stored == nullptr)
        return 0; // no memory for the clone: the old object stays
    if (Slot(i) != nullptr)
        DeleteAt(i);
    if (stored == nullptr)
        return 0; // a null object only empties the slot
    Place(stored, i);
    return 1;
}

int MArray::InsertAt(MObject* object, int i)
{
    if (!InsertGap(i)) {
        Refuse(object);
        return 0;
    }
    PutAt(object, i);
    return 1;
}

int MArray::DeleteAt(int i)
{
    if (!InRange(i))
        return 0;
    ReleaseSlot(i);
    highest_ = -1;
    for (int j = GetLastIndex(); j >= 0; --j) {
        if (Slot(j) != nullptr) {
            highest_ = j;
            break;
        }
    }
    return 1;
}

int MArray::CloseGap(int i)
{
    if (!InRange(i) || Slot(i) != nullptr || i >= highest_)
        return 0;
    ShiftDown(i);
    --highest_;
    return 1;
}

int MArray::RemoveAt(int i)
{
    if (!DeleteAt(i))
        return 0;
    CloseGap(i);
    return 1;
}

void MArray::Pack()
{
    int count = 0;
    for (int i = 0; i <= GetLastIndex(); ++i) {
        if (Slot(i) == nullptr)
            continue;
        if (count != i) {
            SetSlot(count, Slot(i));
            SetSlot(i, nullptr);
        }
        ++count;
    }
    highest_ = count - 1;
}

int MArray::MoveTo(int t, int s)
{
    if (!IsOccupied(s) || IsOccupied(t) || t < 0)
        return 0;
    if (t > GetLastIndex() && !Grow(t + 2))
        return 0;
    Place(Slot(s), t);
    SetSlot(s, nullptr);
    return 1;
}

int MArray::MoveBefore(int t, int s)
{
    // 1. The source must hold an object; a target beyond the array grows it.
    if (!IsOccupied(s) || t < 0)
        return 0;
    if (t > GetLastIndex() && !Grow(t + 2))
        return 0;
    // 2. In front of an object further up.
    if (Slot(t) != nullptr && t > s) {
        if (!InsertGap(t))
            return 0;
        SetSlot(t, Slot(s));
        SetSlot(s, nullptr);
        CloseGap(s);
        return 1;
    }
    // 3. In front of an object further down: the gap moves the source up by one.
    if (Slot(t) != nullptr && t < s) {
        if (!InsertGap(t))
            return 0;
        SetSlot(t, Slot(s + 1));
        SetSlot(s + 1, nullptr);
        CloseGap(s + 1);
        return 1;
    }
    // 4. Into an empty slot.
    if (Slot(t) == nullptr) {
        Place(Slot(s), t);
        SetSlot(s, nullptr);
        CloseGap(s);
        return 1;
    }
    // 5. Onto itself.
    return 0;
}

int MArray::CopyTo(int t, int s)
{
    if (!InRange(t) || !InRange(s) || Slot(t) != nullptr || Slot(s) == nullptr)
        return 0;
    MObject* clone = Slot(s)->Clone().release();
    if (clone == nullptr)
        return 0;
    Place(clone, t);
    return 1;
}
