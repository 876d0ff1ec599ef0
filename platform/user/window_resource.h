// Resource identifiers. The program names its resources (menus,
// accelerator tables, cursors) by number, as MAKEINTRESOURCE(n) does.
#pragma once
#include "platform/kernel/win_types.h"

struct ResourceId {
    int id = 0;
    constexpr ResourceId() = default;
    constexpr ResourceId(int value) : id(value) {}
    friend constexpr bool operator==(ResourceId, ResourceId) = default;
};

constexpr ResourceId MAKEINTRESOURCE(int id) { return ResourceId(id); }
