/*
 * Keeps one flag per thread; each scope saves the earlier value and restores it, so scopes nest.
 */
#include "codecs/writer_state.h"

#include <utility>

namespace {

thread_local bool stateless = false;

} // namespace

ScopedStatelessWriting::ScopedStatelessWriting() : previous_(std::exchange(stateless, true)) {}

ScopedStatelessWriting::~ScopedStatelessWriting() { stateless = previous_; }

bool WritersRecordState() { return !stateless; }
