// The root of every class of the program: a class name and the type code computed from it.
#pragma once
#include <cstdint>
#include <memory>

class MObject {
public:
    MObject() = default;
    MObject(const MObject&) = default;
    MObject& operator=(const MObject&) = default;

    // Owners delete objects through this destructor.
    virtual ~MObject() = default;
    // 1 for the classes below MSortable.
    virtual int IsSortable() const { return 0; }
    // 1 for the classes below MStorable.
    virtual int IsStorable() const { return 0; }
    // Sets the class name to the class's own literal and the type code from it; returns the code.
    virtual std::int32_t SetClassInfo() = 0;
    // A new heap copy made by the copy constructor, or null when memory runs out.
    virtual std::unique_ptr<MObject> Clone() const = 0;
    // Gives the class's own members their initial values.
    virtual void InitMembers() = 0;

    const char* GetClassName() const { return className_; }
    std::int32_t GetTypeCode() const { return typeCode_; }

protected:
    // The body of every SetClassInfo: name is a static literal, never owned.
    std::int32_t AssignClassInfo(const char* name);

private:
    const char* className_ = nullptr;
    std::int32_t typeCode_ = 0;
};

// The usual body of Clone: a copy by the copy constructor, null when memory runs out.
template <class T>
std::unique_ptr<MObject> CloneOf(const T& object)
{
    return std::unique_ptr<MObject>(new (std::nothrow) T(object));
}
