// The branch of the value classes that can write themselves to an open file.
#pragma once
#include "foundation/mobject.h"

class File;

class MStorable : public MObject {
public:
    int IsStorable() const override { return 1; }
    // Writes the object to an open file; returns 1 when it was written, 0 otherwise.
    virtual int Store(File& file) const = 0;
};
