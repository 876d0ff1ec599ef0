/*
 * Maps an icon number to its embedded bytes, with an empty span for other numbers.
 */
#include "resources/icons.h"

namespace embedded {
// The returned spans are views and own nothing.
std::span<const std::uint8_t> program_icon();
std::span<const std::uint8_t> document_icon();
} // namespace embedded

std::span<const std::uint8_t> IconResource(int id)
{
    switch (id) {
    case kProgramIconId: return embedded::program_icon();
    case kDocumentIconId: return embedded::document_icon();
    default: return {};
    }
}
