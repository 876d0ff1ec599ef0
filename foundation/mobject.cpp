/*
 * Sets class name and type code together so that they stay matched.
 */
#include "foundation/mobject.h"

#include "foundation/type_code.h"

std::int32_t MObject::AssignClassInfo(const char* name)
{
    className_ = name;
    typeCode_ = ComputeTypeCode(name);
    return typeCode_;
}
