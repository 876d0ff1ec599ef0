// The GIF and WebP animation decoders on arbitrary bytes, each frame also made a DIB: never a
// crash, an overread or a hang (an animation that loops for ever is played 64 frames far).
#include <cstdint>
#include <vector>

#include "codecs/webp_animation.h"
#include "fuzz/fuzz_support.h"
#include "picture/gif_animation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::unique_ptr<AnimationDecoder> decoders[] = {OpenGifAnimation(bytes), OpenWebpAnimation(bytes)};
    for (auto& decoder : decoders) {
        if (!decoder)
            continue;
        for (int frame = 0; frame < 64 && decoder->Next(); ++frame)
            CanvasAsPackedDib(*decoder);
    }
    return 0;
}
