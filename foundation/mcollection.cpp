/*
 * Manages a vector of object slots together with the capacity, highest index, free-slot hint and
 * cursor that describe it. Growth runs from InsertGap through Grow to ResizeSlots, which sets the
 * capacity only once the vector has its new size. Slots are emptied through SetSlot or
 * NoteEmptied, which keeps the hint a lower bound. First, Next, Prev, Last and FirstThat share the
 * cursor current_, so a collection supports one walk at a time.
 */
#include "foundation/mcollection.h"

#include <algorithm>
#include <new>

namespace {

int slotLimit = MCollection::kDefaultSlotLimit;

} // namespace

int MCollection::SlotLimit() { return slotLimit; }
void MCollection::SetSlotLimit(int slots) { slotLimit = slots; }

MCollection::MCollection(int capacity, int mode)
{
    // Must come before ResizeSlots, as it clears the slots and sets capacity_ to 0, which is also
    // what remains when the resize fails.
    MCollection::InitMembers();
    ResizeSlots(std::max(capacity, 0));
    highest_ = -1;
    mode_ = mode;
    current_ = 0;
}

MCollection::MCollection(const MCollection& other) : MStorable(other)
{
    MCollection::InitMembers();
    mode_ = other.mode_;
    current_ = 0;
    if (!ResizeSlots(other.capacity_))
        return;
    for (int i = 0; i < capacity_; ++i) {
        if (other.Slot(i) == nullptr)
            continue;
        SetSlot(i, other.Slot(i)->Clone().release());
        if (Slot(i) != nullptr)
            highest_ = i;
    }
}

MCollection::~MCollection()
{
    if (!OwnsObjects())
        return;
    for (int i = 0; i < capacity_; ++i)
        delete Slot(i);
}

void MCollection::InitMembers()
{
    current_ = -1;
    slots_.clear();
    capacity_ = 0;
    firstFree_ = 0;
    highest_ = -1;
    mode_ = kTakeAndDelete;
}

int MCollection::Store(File&) const { return 0; }

int MCollection::Count() const
{
    int count = 0;
    for (int i = 0; i < capacity_; ++i)
        count += Slot(i) != nullptr;
    return count;
}

int MCollection::IsOccupied(int i) const { return InRange(i) && Slot(i) != nullptr ? 1 : 0; }

int MCollection::InsertGap(int i)
{
    if (i < 0 || i > GetLastIndex())
        return 0;
    // The shift overwrites the last slot, so it has to be empty first. With 10 slots and slot 9
    // taken, Grow(14) makes 20.
    if (Slot(GetLastIndex()) != nullptr || i == GetLastIndex()) {
        if (!Grow(GetLastIndex() + 5))
            return 0;
    }
    // Taken after Grow, because a resize may invalidate iterators.
    const auto first = slots_.begin() + i;
    const auto last = slots_.end() - 1;
    // Asked before the move: highest_ rises only if an object, not just empty slots, goes up.
    const bool movedAnObject = std::any_of(first, last, [](MObject* o) { return o != nullptr; });
    std::move_backward(first, last, slots_.end());
    // Until this store, slots i and i + 1 hold the same pointer, and an owning collection would
    // delete it twice.
    SetSlot(i, nullptr);
    // In an MArray highest may be only a bound above an empty top slot; it never passes
    // the last slot.
    if (movedAnObject)
        highest_ = std::min(highest_ + 1, GetLastIndex());
    return 1;
}

MObject* MCollection::At(int i) const { return InRange(i) ? Slot(i) : nullptr; }

MObject* MCollection::First()
{
    current_ = -1;
    return Next();
}

MObject* MCollection::Next()
{
    for (int i = std::max(current_ + 1, 0); i < capacity_; ++i) {
        if (Slot(i) != nullptr) {
            current_ = i;
            return Slot(i);
        }
    }
    current_ = capacity_;
    return nullptr;
}

MObject* MCollection::Prev()
{
    // The clamp lets a walk start from capacity_, where Last and an exhausted Next put the cursor.
    for (int i = std::min(current_ - 1, GetLastIndex()); i >= 0; --i) {
        if (Slot(i) != nullptr) {
            current_ = i;
            return Slot(i);
        }
    }
    current_ = -1;
    return nullptr;
}

MObject* MCollection::Last()
{
    current_ = capacity_;
    return Prev();
}

MObject* MCollection::FirstThat(TestFunction test, int value1, int value2)
{
    if (test == nullptr)
        return nullptr;
    // A hit leaves current_ on the match, so Next continues behind it.
    for (MObject* object = First(); object != nullptr; object = Next()) {
        if (test(object, value1, value2) != 0)
            return object;
    }
    return nullptr;
}

void MCollection::DeleteAll()
{
    for (int i = 0; i < capacity_; ++i) {
        delete Slot(i);
        SetSlot(i, nullptr);
    }
    highest_ = -1;
}

int MCollection::Grow(int k)
{
    // Checked before the addition so that k + 6 cannot overflow; k = -5 asks for one slot.
    if (k < -5 || k > slotLimit - 6)
        return 0;
    const int newCapacity = k + 6;
    // The arrays never shrink: a request for fewer slots than there are keeps them all.
    if (newCapacity <= capacity_)
        return 1;
    return ResizeSlots(newCapacity) ? 1 : 0;
}

MObject* MCollection::StoredForm(MObject* object) const
{
    if (object == nullptr)
        return nullptr;
    if (ClonesObjects())
        return object->Clone().release();
    return object;
}

void MCollection::Refuse(MObject* object) const
{
    if (mode_ == kTakeAndDelete)
        delete object;
}

void MCollection::ReleaseSlot(int i)
{
    if (OwnsObjects())
        delete Slot(i);
    SetSlot(i, nullptr);
}

// Slot i is overwritten without a delete, so its object must be released beforehand.
void MCollection::ShiftDown(int i)
{
    std::move(slots_.begin() + i + 1, slots_.end(), slots_.begin() + i);
    // std::move bypasses SetSlot and slides holes above i down by one, so the hint is lowered
    // here.
    NoteEmptied(i);
    SetSlot(GetLastIndex(), nullptr);
}

bool MCollection::ResizeSlots(int n)
{
    if (n > slotLimit)
        return false;
    // The vector keeps spare room, so growing by a few slots at a time stays cheap; the
    // capacity seen from outside is the number of slots.
    try {
        slots_.resize(static_cast<std::size_t>(n), nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    capacity_ = n;
    return true;
}
