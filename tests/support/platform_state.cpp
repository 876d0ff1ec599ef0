/*
 * Forwards the tests' platform reset to the user layer's ResetUserState.
 */
#include "tests/support/platform_state.h"

#include "platform/gdi/gdi_live_objects.h"
#include "platform/user/user_state.h"

void ResetPlatformState() { ResetUserState(); }
