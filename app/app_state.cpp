/*
 * Keeps the single AppState in a function-local static, made at first use; ResetApp replaces the
 * object, so references taken from App() earlier must not be used afterwards.
 */
#include "app/app_state.h"

#include "app/full_size_ahead.h"
#include "app/full_size_animation.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"

// Defined here because the unique_ptr members need the complete classes, which the header only
// declares.
AppState::AppState() = default;
AppState::~AppState() = default;

namespace {

std::unique_ptr<AppState>& Instance()
{
    static std::unique_ptr<AppState> app = std::make_unique<AppState>();
    return app;
}

} // namespace

AppState& App() { return *Instance(); }

void ResetApp() { Instance() = std::make_unique<AppState>(); }
