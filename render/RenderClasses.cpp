// RenderClasses: hands the class callbacks of the render layer's engine-core classes to the class registry.
#include "render/RenderClasses.h"

#include "object/ClassRegistry.h"
#include "render/GraphicsSettings.h"

void HandOverRenderClassCallbacks()
{
    // The camera registry's creation and destruction belong in this class's initialise and cleanup slots; the
    // registry orders and renders cameras, so it comes with the camera.
    SetCoreClassCallbacks(ClassIDs::GraphicsSettings, {&GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr});
}
