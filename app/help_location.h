// Where the help lives: in the documentation directory beside the data directory
// (<prefix>/share/doc/vellumi beside <prefix>/share/vellumi), so that the data directory,
// which a first start shows with every file type, holds only the samples. A data directory
// of one's own ($VELLUMI_WINDIR) may keep the help itself.
#pragma once
#include <string>
#include <string_view>

inline constexpr const char* kHelpFileName = "vellumi.hlp";
inline constexpr const char* kHelpDocumentName = "vellumi.html"; // what the help window shows for it

// The directory the help window opens the help from, for the given data directory.
std::string HelpDirectoryFor(std::string_view dataDirectory);
