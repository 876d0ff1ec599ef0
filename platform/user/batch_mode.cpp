/*
 * Keeps one process-wide flag, off until SetBatchMode changes it.
 */
#include "platform/user/batch_mode.h"

namespace {

bool batchMode = false;

} // namespace

void SetBatchMode(bool on) { batchMode = on; }
bool IsBatchMode() { return batchMode; }
