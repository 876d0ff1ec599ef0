// Helpers of the collection tests: slot layouts as text, a lowered slot limit, and a
// record of the message boxes shown.
#pragma once
#include <string>
#include <vector>

#include "foundation/mcollection.h"
#include "foundation/mstring.h"
#include "platform/user/dialogs/message_box.h"

// The texts of the MString objects in slots 0 … highest, '.' for an empty slot.
inline std::string Layout(const MCollection& c)
{
    std::string layout;
    for (int i = 0; i <= c.GetHighest(); ++i) {
        const auto* s = dynamic_cast<const MString*>(c.At(i));
        layout += s ? s->GetText() : ".";
    }
    return layout;
}

// While one lives, no slot array may have more than the given number of slots.
class ScopedSlotLimit {
public:
    explicit ScopedSlotLimit(int slots) : previous_(MCollection::SlotLimit()) { MCollection::SetSlotLimit(slots); }
    ~ScopedSlotLimit() { MCollection::SetSlotLimit(previous_); }
    ScopedSlotLimit(const ScopedSlotLimit&) = delete;
    ScopedSlotLimit& operator=(const ScopedSlotLimit&) = delete;

private:
    int previous_;
};

// While one lives, every message box is recorded and answered OK.
class RecordedBoxes {
public:
    RecordedBoxes()
        : handler_([this](const MessageBoxRequest& r) {
              boxes.push_back(r);
              return IDOK;
          })
    {
    }
    std::vector<MessageBoxRequest> boxes;

private:
    ScopedMessageBoxHandler handler_;
};
