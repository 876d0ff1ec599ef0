/*
 * Checks the foundation classes from the bottom up: first the number computed from a class name,
 * then how an object carries that name and number, then the comparison operators, then string
 * storage. The type code links the first two parts, since the value expected of an object is the
 * one ComputeTypeCode gives for its name. The comparison tests go through MSortable references, so
 * the operators themselves decide whether two classes match. The string tests read text, recorded
 * size and fixed width together, because a change to one must leave the others consistent.
 */
#include "foundation/mstring.h"
#include "foundation/type_code.h"
#include "test_objects.h"

#include <gtest/gtest.h>
#include <string>

TEST(TypeCode, LengthTermPlusWeightedCharactersCutTo16Bits)
{
    // 600 characters: only the last one, 127 − 64 = 63 at position 600, weighs; 37800 does
    // not fit 16 bits and is added as −27736.
    const std::string longName = std::string(599, '@') + '\x7f';
    // A code is the length times 100000 plus, for each character, its position counted from 1
    // times its signed value less 64. '@' is 64 and weighs nothing, so "@@" shows the length term
    // alone.
    struct Case {
        const char* name;
        std::int32_t expected;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"A", 100001},
        {"@@", 200000},
        {"\xC4", 100000 - 124}, // 196 is the signed byte −60
        {"MString", 701161},    // 13 + 38 + 156 + 200 + 205 + 276 + 273
        {"MArray", 600000 + 13 + 2 + 150 + 200 + 165 + 342},
        {longName.c_str(), 60000000 - 27736},
    };
    // A null name is replaced in the message because streaming a null char pointer is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(ComputeTypeCode(c.name), c.expected) << (c.name ? c.name : "(null)");
}

TEST(ObjectBase, ClassInfoIsUnsetUntilSetClassInfoRuns)
{
    // Nothing here calls SetClassInfo during construction, so the unset state can be observed
    // first.
    struct Bare : MObject {
        std::int32_t SetClassInfo() override { return AssignClassInfo("MString"); }
        std::unique_ptr<MObject> Clone() const override { return CloneOf(*this); }
        void InitMembers() override {}
    } bare;
    EXPECT_EQ(bare.GetClassName(), nullptr);
    EXPECT_EQ(bare.GetTypeCode(), 0);
    EXPECT_EQ(bare.IsSortable(), 0);
    EXPECT_EQ(bare.IsStorable(), 0);
    EXPECT_EQ(bare.SetClassInfo(), 701161);
    EXPECT_EQ(bare.GetTypeCode(), 701161);
    // The clone is never given class info itself; it has to carry over what was set on the source.
    auto copy = bare.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), "MString");
    EXPECT_EQ(copy->GetTypeCode(), 701161);

    const MString s("x");
    EXPECT_STREQ(s.GetClassName(), "MString");
    EXPECT_EQ(s.GetTypeCode(), ComputeTypeCode("MString"));
    EXPECT_EQ(s.IsSortable(), 1);
    EXPECT_EQ(s.IsStorable(), 1);
}

namespace {

struct Expected {
    int eq, ne, lt, le, gt, ge;
};

// Takes base references so that one helper serves strings, other classes and mixed pairs.
void ExpectOperators(const MSortable& a, const MSortable& b, Expected e, const std::string& what)
{
    EXPECT_EQ(a == b, e.eq) << what;
    EXPECT_EQ(a != b, e.ne) << what;
    EXPECT_EQ(a < b, e.lt) << what;
    EXPECT_EQ(a <= b, e.le) << what;
    EXPECT_EQ(a > b, e.gt) << what;
    EXPECT_EQ(a >= b, e.ge) << what;
}

} // namespace

TEST(StringComparison, PlainUnsignedByteOrder)
{
    struct Case {
        const char* a;
        const char* b;
        Expected expected;
    };
    // Fields run eq, ne, lt, le, gt, ge.
    constexpr Expected kEqual{1, 0, 0, 1, 0, 1};
    constexpr Expected kLess{0, 1, 1, 1, 0, 0};
    constexpr Expected kGreater{0, 1, 0, 0, 1, 1};
    const Case cases[] = {
        {"abc", "abc", kEqual},    {"", "", kEqual},
        {"abc", "abd", kLess},     {"ab", "abc", kLess},          // a prefix orders first
        {"", "a", kLess},          {"a", "B", kGreater},          // case-sensitive: upper case first
        {"Zebra", "apple", kLess}, {"\xC4rger", "zoo", kGreater}, // byte 196 after 'z'
        {"abc", "ABC", kGreater},
    };
    for (const auto& c : cases) {
        const MString a(c.a);
        const MString b(c.b);
        ExpectOperators(a, b, c.expected, std::string(c.a) + " vs " + c.b);
    }
}

TEST(StringComparison, ObjectsOfDifferentClassesAnswerZeroForAllSix)
{
    const MString text("abc");
    const Agreeable other;
    // Even != answers 0 here, so it is not simply the opposite of == when the classes differ.
    constexpr Expected kNothing{0, 0, 0, 0, 0, 0};
    ExpectOperators(text, other, kNothing, "string vs other class");
    ExpectOperators(other, text, kNothing, "other class vs string");
    // The same class still answers through IsEqual and IsLess.
    const Agreeable same;
    // IsEqual and IsLess both answer 1, which exposes how the operators are derived: >= gives 0
    // despite equality, so it follows from "not less" and not from "greater or equal".
    ExpectOperators(other, same, {1, 0, 1, 1, 0, 0}, "same class");
}

TEST(String, ConstructionOfVariableAndFixedWidthStrings)
{
    struct Case {
        const char* text;
        std::int16_t fixedLength;
        const char* expected;
        std::int16_t size;
    };
    const Case cases[] = {
        {"hello", 0, "hello", 6}, {"", 0, "", 1},        {nullptr, 0, "", 1}, {"abcdef", 3, "abc", 4},
        {"ab", 5, "ab", 6},       {"abc", -2, "abc", 4}, // a negative width makes an ordinary string
    };
    for (const auto& c : cases) {
        const MString s(c.text, c.fixedLength);
        EXPECT_STREQ(s.GetText(), c.expected) << c.expected;
        // The size counts the terminator. A fixed string reports its width plus 1 whatever the
        // text: "ab" in width 5 gives 6, while "abcdef" cut to width 3 gives 4.
        EXPECT_EQ(s.GetSize(), c.size) << c.expected;
        EXPECT_EQ(s.GetFixedLength(), c.fixedLength > 0 ? c.fixedLength : 0) << c.expected;
    }
}

TEST(String, AssignReplacesTheTextAndFixedWidthKeepsItsBlock)
{
    MString s("short");
    s.Assign("a longer text");
    EXPECT_STREQ(s.GetText(), "a longer text");
    EXPECT_EQ(s.GetSize(), 14);
    s.Assign("");
    EXPECT_STREQ(s.GetText(), "");
    EXPECT_EQ(s.GetSize(), 1);

    MString fixed("xyz", 3);
    // Kept to compare addresses later: a caller's pointer into a fixed-width string must survive
    // both a cut and a shorter text.
    const char* block = fixed.GetText();
    fixed.Assign("abcdef");
    EXPECT_STREQ(fixed.GetText(), "abc");
    fixed.Assign("q");
    EXPECT_STREQ(fixed.GetText(), "q");
    EXPECT_EQ(fixed.GetSize(), 4);
    EXPECT_EQ(fixed.GetText(), block); // the block never changes
}

TEST(String, AssignAndAppendFromTheStringsOwnText)
{
    MString s("abcdef");
    s.Assign(s.GetText());
    EXPECT_STREQ(s.GetText(), "abcdef");
    // The source lies inside the string's own block, so its text must be taken before that block
    // is released or overwritten.
    s.Assign(s.GetText() + 2);
    EXPECT_STREQ(s.GetText(), "cdef");
    EXPECT_EQ(s.GetSize(), 5);
    s.Append(s.GetText());
    EXPECT_STREQ(s.GetText(), "cdefcdef");

    MString fixed("abcdef", 6);
    // Source and target overlap by all but one byte in a block that stays in place, so the copy
    // has to cope with overlap.
    fixed.Assign(fixed.GetText() + 1);
    EXPECT_STREQ(fixed.GetText(), "bcdef");
}

TEST(String, AppendSkipsEmptyTextsAndFixedWidthStrings)
{
    MString s("path");
    s.Append("");
    s.Append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(s.GetText(), "path");
    EXPECT_EQ(s.GetSize(), 5);
    s.Append("/name.bmp");
    EXPECT_STREQ(s.GetText(), "path/name.bmp");
    EXPECT_EQ(s.GetSize(), 14);

    MString fixed("ab", 4);
    // Two more characters would fit in the width of 4, yet the text stays as it was: a fixed width
    // rules out appending altogether, not just overflow.
    fixed.Append("cd");
    EXPECT_STREQ(fixed.GetText(), "ab");
    EXPECT_EQ(fixed.GetSize(), 5);
}

TEST(String, CopiesAndClonesOwnTheirBlocks)
{
    MString original("one");
    MString copy(original);
    auto clone = original.Clone();
    ASSERT_NE(clone, nullptr);
    // The reference cast throws if the clone is of another class, which fails the test.
    auto& cloned = dynamic_cast<MString&>(*clone);
    EXPECT_STREQ(cloned.GetClassName(), "MString");

    original.Assign("changed");
    EXPECT_STREQ(copy.GetText(), "one");
    EXPECT_STREQ(cloned.GetText(), "one");
    copy.Append("+copy");
    EXPECT_STREQ(original.GetText(), "changed");
    EXPECT_STREQ(cloned.GetText(), "one");

    const MString fixed("abcdef", 3);
    const MString fixedCopy(fixed); // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
    EXPECT_EQ(fixedCopy.GetFixedLength(), 3);
    EXPECT_EQ(fixedCopy.GetSize(), 4);
    EXPECT_STREQ(fixedCopy.GetText(), "abc");
    EXPECT_NE(fixedCopy.GetText(), fixed.GetText());

    MString assigned("x");
    // Assignment takes over the width as well as the text, turning a variable string into a fixed
    // one.
    assigned = fixed;
    EXPECT_STREQ(assigned.GetText(), "abc");
    EXPECT_EQ(assigned.GetFixedLength(), 3);
}

TEST(String, TextsLongerThan16BitSizesStayWhole)
{
    const std::string text(40000, 'x');
    MString s(text);
    EXPECT_EQ(s.View(), text);
    // 40001 − 65536 = −25535, so the recorded size is negative and cannot serve as a length; the
    // steps below pass only if the real length is found another way.
    EXPECT_EQ(s.GetSize(), static_cast<std::int16_t>(40001)); // the 16-bit record wraps
    s.Append("end");
    EXPECT_EQ(s.View(), text + "end");
    const MString copy(s);
    EXPECT_EQ(copy.View(), text + "end");
    // The text is now 40003 characters, so this offset leaves 13: ten 'x' and "end".
    s.Assign(s.GetText() + 39990);
    EXPECT_STREQ(s.GetText(), "xxxxxxxxxxend");
}
