// The string of every path, name and INI value: single-byte characters, NUL-terminated,
// compared as plain bytes (case-sensitive, no locale).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/msortable.h"

class MString : public MSortable {
public:
    // fixedLength 0 makes an ordinary string holding a copy of s. n > 0 makes a fixed-width
    // string: a block of n + 1 bytes that holds at most the first n characters and never
    // changes size. A null s is the empty text; a negative width counts as 0.
    explicit MString(const char* s = "", std::int16_t fixedLength = 0);
    explicit MString(std::string_view s, std::int16_t fixedLength = 0);
    MString(const MString& other);
    MString& operator=(const MString& other);
    ~MString() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // Strings have no stored form of their own; nothing is written.
    int Store(File& file) const override;
    int IsEqual(const MSortable& other) const override;
    int IsLess(const MSortable& other) const override;

    // The text itself, never null. Valid until the next Assign, Append or destruction.
    const char* GetText() const { return text_ ? text_.get() : ""; }
    std::string_view View() const { return GetText(); }
    // Replaces the text; a fixed-width string keeps its block and takes at most its width.
    // s may point into this string's own text.
    void Assign(const char* s);
    void Assign(std::string_view s);
    // Appends s; nothing for an empty s or a fixed-width string.
    void Append(const char* s);
    void Append(std::string_view s);

    std::int16_t GetFixedLength() const { return fixedLength_; }
    // Bytes of the block, terminating NUL included, as a 16-bit value.
    std::int16_t GetSize() const { return size_; }

private:
    void CopyFrom(const MString& other);
    void SetVariable(std::string_view s);
    void SetFixed(std::string_view s);

    std::int16_t fixedLength_ = 0;
    std::int16_t size_ = 0;
    std::unique_ptr<char[]> text_;
};
