// ScreenBindings: the screen's size and density for script code; 0 before the screen manager exists.
#include "player/ScreenBindings.h"

#include "player/ScreenManager.h"
#include "scripting/script/RendererBindings.h"

namespace ScreenBindings {

int32_t Screen_get_width()
{
    const ScreenManager* screen = ScreenManager::Instance();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    const ScreenManager* screen = ScreenManager::Instance();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_get_dpi()
{
    const ScreenManager* screen = ScreenManager::Instance();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

} // namespace ScreenBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_SCREEN_CALLS, ScreenBindings, RegisterScreenBindings)
