/*
 * Reads a picture file whole and chooses the animation decoder by its leading bytes, not its name;
 * MayHoldAnimation makes the same test on bytes already read.
 */
#include "picture/animation_file.h"

#include <cstring>

#include "codecs/webp_animation.h"
#include "picture/gif_animation.h"
#include "platform/kernel/file_io.h"

namespace {

bool IsGif(std::span<const std::uint8_t> head) { return head.size() >= 3 && std::memcmp(head.data(), "GIF", 3) == 0; }

bool IsWebp(std::span<const std::uint8_t> head)
{
    // RIFF alone is not enough, since WAV files begin with it too; the form type follows the
    // four-byte size.
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

} // namespace

bool MayHoldAnimation(std::span<const std::uint8_t> head) { return IsGif(head) || IsWebp(head); }

std::unique_ptr<AnimationDecoder> OpenAnimation(std::string_view path)
{
    auto file = ReadWholeFile(path);
    if (!file)
        return nullptr;
    if (IsGif(*file))
        return OpenGifAnimation(std::move(*file));
    if (IsWebp(*file))
        return OpenWebpAnimation(std::move(*file));
    return nullptr;
}
