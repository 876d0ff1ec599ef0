// libjpeg's interface with the headers it needs before it. The library defines TRUE and
// FALSE as macros; they are dropped again so that the platform's constants stay usable.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/kernel/win_types.h"

#include <jpeglib.h>
#include <jerror.h>

#undef TRUE
#undef FALSE
