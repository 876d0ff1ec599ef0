// The branch of the comparable objects, the ones a sorted array can hold.
#pragma once
#include "foundation/mstorable.h"

class MSortable : public MStorable {
public:
    int IsSortable() const override { return 1; }
    // 1 when this object equals other.
    virtual int IsEqual(const MSortable& other) const = 0;
    // 1 when this object orders before other.
    virtual int IsLess(const MSortable& other) const = 0;

    // Objects of different classes (different type codes) are neither equal, unequal, less
    // nor greater: all six answer 0 for them.
    virtual int operator==(const MSortable& other) const;
    virtual int operator!=(const MSortable& other) const;
    virtual int operator<(const MSortable& other) const;
    virtual int operator<=(const MSortable& other) const;
    virtual int operator>(const MSortable& other) const;
    virtual int operator>=(const MSortable& other) const;

private:
    bool SameClass(const MSortable& other) const { return GetTypeCode() == other.GetTypeCode(); }
};
