// A table of objects named by handles. A handle holds the table's tag, a slot index and the
// generation of the slot: when an object goes, its slot's generation moves on, so the handle
// of a destroyed object never names a newer object that took its slot, and a handle of
// another table (another tag) names nothing here. Handles are values, never followed as
// pointers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

static_assert(sizeof(std::uintptr_t) == 8, "handles hold a tag, a 24-bit slot and a 32-bit generation");

template <class Stored>
class HandleTable {
public:
    explicit HandleTable(std::uint8_t tag) : tag_(tag) {}

    // Enters an object and returns its handle (never 0).
    std::uintptr_t Insert(Stored object)
    {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        slot.live = true;
        ++live_;
        return (std::uintptr_t{tag_} << 56) | (std::uintptr_t{index + 1} << 32) | slot.generation;
    }

    // The stored object of a live handle; null for a stale, foreign or null handle.
    Stored* Find(std::uintptr_t handle)
    {
        Slot* slot = SlotOf(handle);
        return slot != nullptr ? &slot->object : nullptr;
    }

    // Takes the object out; the handle is stale from now on. Empty when the handle is not live.
    Stored Remove(std::uintptr_t handle)
    {
        Slot* slot = SlotOf(handle);
        if (slot == nullptr)
            return Stored{};
        Stored object = std::move(slot->object);
        slot->object = Stored{};
        slot->live = false;
        ++slot->generation;
        --live_;
        free_.push_back(static_cast<std::uint32_t>((handle >> 32 & 0xFFFFFF) - 1));
        return object;
    }

    std::size_t size() const { return live_; }

    // Calls f(handle, object) for every live object, in slot order. f must not change the table.
    template <class F>
    void ForEach(F f)
    {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live)
                f((std::uintptr_t{tag_} << 56) | (std::uintptr_t{i + 1} << 32) | slots_[i].generation,
                  slots_[i].object);
    }

private:
    struct Slot {
        Stored object{};
        std::uint32_t generation = 1;
        bool live = false;
    };

    Slot* SlotOf(std::uintptr_t handle)
    {
        if ((handle >> 56) != tag_)
            return nullptr;
        const std::uintptr_t index = (handle >> 32 & 0xFFFFFF);
        if (index == 0 || index > slots_.size())
            return nullptr;
        Slot& slot = slots_[index - 1];
        return slot.live && slot.generation == static_cast<std::uint32_t>(handle) ? &slot : nullptr;
    }

    std::uint8_t tag_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};
