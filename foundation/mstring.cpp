#include "foundation/mstring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A text handed in as a view ends at its first NUL, as the stored text does.
std::string_view UpToNul(std::string_view s) { return s.substr(0, std::min(s.size(), s.find('\0'))); }

std::string_view ViewOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// A NUL-filled block of n bytes, or null when memory runs out.
std::unique_ptr<char[]> NewBlock(std::size_t n) { return std::unique_ptr<char[]>(new (std::nothrow) char[n]()); }

} // namespace

MString::MString(const char* s, std::int16_t fixedLength) : MString(ViewOf(s), fixedLength) {}

MString::MString(std::string_view s, std::int16_t fixedLength)
{
    MString::InitMembers();
    MString::SetClassInfo();
    fixedLength_ = std::max<std::int16_t>(fixedLength, 0);
    if (fixedLength_ > 0)
        SetFixed(UpToNul(s));
    else
        SetVariable(UpToNul(s));
}

MString::MString(const MString& other) : MSortable(other)
{
    MString::InitMembers();
    MString::SetClassInfo();
    CopyFrom(other);
}

MString& MString::operator=(const MString& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void MString::CopyFrom(const MString& other)
{
    const std::string_view text = other.View();
    const std::size_t blockSize = other.fixedLength_ > 0 ? std::size_t(other.fixedLength_) + 1 : text.size() + 1;
    auto block = NewBlock(blockSize);
    if (!block)
        return;
    std::copy(text.begin(), text.end(), block.get());
    text_ = std::move(block);
    fixedLength_ = other.fixedLength_;
    size_ = other.size_;
}

std::int32_t MString::SetClassInfo() { return AssignClassInfo("MString"); }

std::unique_ptr<MObject> MString::Clone() const { return CloneOf(*this); }

void MString::InitMembers()
{
    fixedLength_ = 0;
    size_ = 0;
    text_.reset();
}

int MString::Store(File&) const { return 0; }

int MString::IsEqual(const MSortable& other) const
{
    const auto* string = dynamic_cast<const MString*>(&other);
    return string && View() == string->View() ? 1 : 0;
}

int MString::IsLess(const MSortable& other) const
{
    // char_traits<char> compares bytes as unsigned char: 196 orders after 'z'.
    const auto* string = dynamic_cast<const MString*>(&other);
    return string && View() < string->View() ? 1 : 0;
}

void MString::Assign(const char* s) { Assign(ViewOf(s)); }

void MString::Assign(std::string_view s)
{
    if (fixedLength_ > 0)
        SetFixed(UpToNul(s));
    else
        SetVariable(UpToNul(s));
}

void MString::Append(const char* s) { Append(ViewOf(s)); }

void MString::Append(std::string_view s)
{
    s = UpToNul(s);
    if (s.empty() || fixedLength_ > 0)
        return;
    const std::string_view old = View();
    auto block = NewBlock(old.size() + s.size() + 1);
    if (!block)
        return;
    std::copy(s.begin(), s.end(), std::copy(old.begin(), old.end(), block.get()));
    text_ = std::move(block);
    size_ = static_cast<std::int16_t>(old.size() + s.size() + 1);
}

// The new block is filled before the old one goes, so s may point into the old text.
// When memory runs out the old text stays.
void MString::SetVariable(std::string_view s)
{
    auto block = NewBlock(s.size() + 1);
    if (!block)
        return;
    std::copy(s.begin(), s.end(), block.get());
    text_ = std::move(block);
    size_ = static_cast<std::int16_t>(s.size() + 1);
}

void MString::SetFixed(std::string_view s)
{
    const std::size_t width = static_cast<std::size_t>(fixedLength_);
    if (!text_) {
        text_ = NewBlock(width + 1);
        if (!text_)
            return;
        size_ = static_cast<std::int16_t>(width + 1);
    }
    const std::size_t n = std::min(s.size(), width);
    if (n > 0)
        std::memmove(text_.get(), s.data(), n); // s may lie inside the block itself
    std::fill(text_.get() + n, text_.get() + width + 1, '\0');
}
