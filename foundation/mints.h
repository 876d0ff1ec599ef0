// One integer as an object, so that plain numbers can be kept in the collections. It holds
// 32 bits, so that indexes into lists of more than 32767 entries survive.
#pragma once
#include <cstdint>

#include "foundation/mstorable.h"

class MInts : public MStorable {
public:
    explicit MInts(std::int32_t v);
    MInts(const MInts& other);

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // No stored form; nothing is written.
    int Store(File& file) const override;

    std::int32_t value = 0;
};
