/*
 * Wraps a 32-bit integer as a storable object; both constructors set the class info themselves, so
 * a clone carries the same type code as its source.
 */
#include "foundation/mints.h"

MInts::MInts(std::int32_t v)
{
    MInts::InitMembers();
    MInts::SetClassInfo();
    value = v;
}

MInts::MInts(const MInts& other) : MStorable(other)
{
    MInts::InitMembers();
    MInts::SetClassInfo();
    value = other.value;
}

std::int32_t MInts::SetClassInfo() { return AssignClassInfo("MInts"); }

std::unique_ptr<MObject> MInts::Clone() const { return CloneOf(*this); }

void MInts::InitMembers() { value = 0; }

int MInts::Store(File&) const { return 0; }
