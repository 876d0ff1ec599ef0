/*
 * Builds file URIs by copying unreserved characters and slashes and turning other bytes into a
 * percent sign with two hex digits.
 */
#include "platform/kernel/file_uri.h"

std::string PercentEncodePath(std::string_view path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        // Unsigned, since a negative char would index outside hex; byte 0xC3 becomes %C3.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           std::string_view("-_.!~*'()/").find(ch) != std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FileUri(std::string_view absolutePath) { return "file://" + PercentEncodePath(absolutePath); }
