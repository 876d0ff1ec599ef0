#include "codecs/dib_convert.h"

// The toolkit's conversions are not in yet: every conversion fails, and the writers refuse
// the picture with their messages.
GlobalBlock UncompressedDib(const GlobalBlock&)
{
    return {};
}

GlobalBlock ReducedTo8Bits(const GlobalBlock&, bool)
{
    return {};
}

GlobalBlock WidenedTo4Bits(const GlobalBlock&)
{
    return {};
}
