// Exec lines of desktop entries come from files anyone may install: expanding one never
// crashes, and the file always reaches the program as (part of) an argument.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/shell/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsurePlatform();
    const std::string file = "/pics/a b.png";
    const std::string url = "file:///pics/a%20b.png";
    DesktopEntry entry;
    entry.exec.assign(reinterpret_cast<const char*>(data), size);
    entry.name = "Viewer";
    entry.icon = "viewer";
    entry.location = "/apps/viewer.desktop";
    const auto arguments = ExpandDesktopExec(entry, file);
    if (arguments.empty())
        return 0;
    for (const std::string& argument : arguments) {
        if (argument.find(file) != std::string::npos || argument.find(url) != std::string::npos)
            return 0;
    }
    std::abort();
}
