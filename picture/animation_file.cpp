#include "picture/animation_file.h"

#include <cstring>

#include "codecs/webp_animation.h"
#include "picture/gif_animation.h"
#include "platform/kernel/file_io.h"

std::unique_ptr<AnimationDecoder> OpenAnimation(std::string_view path)
{
    auto file = ReadWholeFile(path);
    if (!file || file->size() < 12)
        return nullptr;
    if (std::memcmp(file->data(), "GIF", 3) == 0)
        return OpenGifAnimation(std::move(*file));
    if (std::memcmp(file->data(), "RIFF", 4) == 0 && std::memcmp(file->data() + 8, "WEBP", 4) == 0)
        return OpenWebpAnimation(std::move(*file));
    return nullptr;
}
