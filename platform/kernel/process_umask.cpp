#include "platform/kernel/process_umask.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// The "Umask:" line of /proc/self/status (Linux 4.7 on), in octal; -1 when there is none.
long UmaskFromProc()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            std::string octal;
            status >> octal;
            try {
                return std::stol(octal, nullptr, 8);
            } catch (...) {
                return -1;
            }
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Without /proc the mask is read the old way once, while the program's static objects are
// made: before main, when no other thread exists yet.
const mode_t startUmask = [] {
    if (const long mask = UmaskFromProc(); mask >= 0)
        return static_cast<mode_t>(mask);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

} // namespace

mode_t CurrentUmask()
{
    const long mask = UmaskFromProc();
    return mask >= 0 ? static_cast<mode_t>(mask) : startUmask;
}
