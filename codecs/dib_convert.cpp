#include "codecs/dib_convert.h"

// The toolkit's colour reduction is not in yet: the reduction fails, and the GIF writer
// refuses 24-bit pictures with its message.
GlobalBlock ReducedTo8Bits(const GlobalBlock&, bool)
{
    return {};
}
