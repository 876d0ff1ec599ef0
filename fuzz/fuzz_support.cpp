#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "platform/shell/application.h"
#include "platform/user/dialogs/message_box.h"

namespace fuzz {

std::string WriteTempFile(std::span<const std::uint8_t> data, const std::string& extension)
{
    static const std::string base = "/tmp/vellumi-fuzz-" + std::to_string(::getpid());
    std::string path = base + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return path;
}

void EnsurePlatform()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Made in its own initialiser, so that it goes before the statics Qt makes while it starts.
    static const ApplicationSession app(argc, argv, ApplicationSession::Display::Offscreen);
    // Boxes are answered with their default button and not printed.
    static ScopedMessageBoxHandler quiet([](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); });
}

} // namespace fuzz
