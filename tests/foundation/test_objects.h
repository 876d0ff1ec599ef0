// Small classes for the foundation tests: a sortable object that counts its destructions,
// and a sortable class whose comparisons always answer yes.
#pragma once
#include "foundation/msortable.h"

// Sortable object with an integer key; every destruction adds 1 to *destroyed.
class Counted : public MSortable {
public:
    Counted(int key, int* destroyed) : key_(key), destroyed_(destroyed)
    {
        Counted::InitMembers();
        Counted::SetClassInfo();
        key_ = key;
        destroyed_ = destroyed;
    }
    Counted(const Counted&) = default;
    ~Counted() override
    {
        if (destroyed_)
            ++*destroyed_;
    }

    std::int32_t SetClassInfo() override { return AssignClassInfo("Counted"); }
    std::unique_ptr<MObject> Clone() const override { return CloneOf(*this); }
    void InitMembers() override
    {
        key_ = 0;
        destroyed_ = nullptr;
    }
    int Store(File&) const override { return 0; }
    int IsEqual(const MSortable& other) const override { return key_ == static_cast<const Counted&>(other).key_; }
    int IsLess(const MSortable& other) const override { return key_ < static_cast<const Counted&>(other).key_; }

    int Key() const { return key_; }

private:
    int key_;
    int* destroyed_;
};

// Equal to and less than everything: only the class test of the operators can make it 0.
class Agreeable : public MSortable {
public:
    Agreeable() { Agreeable::SetClassInfo(); }
    std::int32_t SetClassInfo() override { return AssignClassInfo("Agreeable"); }
    std::unique_ptr<MObject> Clone() const override { return CloneOf(*this); }
    void InitMembers() override {}
    int Store(File&) const override { return 0; }
    int IsEqual(const MSortable&) const override { return 1; }
    int IsLess(const MSortable&) const override { return 1; }
};
