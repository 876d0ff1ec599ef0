/*
 * Builds six comparison operators from IsEqual and IsLess behind a type code check, so a subclass
 * supplies just those two.
 */
#include "foundation/msortable.h"

int MSortable::operator==(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    return IsEqual(other) ? 1 : 0;
}

// Not the negation of ==: for objects of different classes both answer 0.
int MSortable::operator!=(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    return IsEqual(other) ? 0 : 1;
}

int MSortable::operator<(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    return IsLess(other) ? 1 : 0;
}

int MSortable::operator<=(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    return IsLess(other) || IsEqual(other) ? 1 : 0;
}

int MSortable::operator>(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    // Greater is what remains when neither less nor equal holds.
    return !IsLess(other) && !IsEqual(other) ? 1 : 0;
}

int MSortable::operator>=(const MSortable& other) const
{
    if (!SameClass(other))
        return 0;
    return IsLess(other) ? 0 : 1;
}
