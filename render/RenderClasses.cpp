// RenderClasses: hands the class callbacks of the render layer's engine-core classes to the class registry.
#include "render/RenderClasses.h"

#include "object/ClassRegistry.h"
#include "render/GraphicsSettings.h"
#include "render/Mesh.h"
#include "render/Pipeline.h"
#include "render/Renderer.h"

void HandOverRenderClassCallbacks()
{
    // The initialise and cleanup slots are where the camera registry is created and destroyed; they stay empty
    // while there is no camera class for a registry to hold.
    SetCoreClassCallbacks(ClassIDs::GraphicsSettings, {&GraphicsSettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Mesh, {&Mesh::RegisterClass, nullptr, nullptr, nullptr});
    // The renderer class brings up the culling scene and the intermediate renderers' pools and takes them down.
    SetCoreClassCallbacks(ClassIDs::Renderer,
                          {&Renderer::RegisterClass, &Renderer::InitializeClass, nullptr, &Renderer::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::Pipeline, {&Pipeline::RegisterClass, nullptr, nullptr, nullptr});
}
