// RenderClasses: hands the class callbacks of the render layer's engine-core classes to the class registry.
#include "render/RenderClasses.h"

#include "object/ClassRegistry.h"
#include "render/Camera.h"
#include "render/GraphicsSettings.h"
#include "render/Flare.h"
#include "render/Halo.h"
#include "render/HaloManager.h"
#include "render/Projector.h"
#include "render/LODGroup.h"
#include "render/Light.h"
#include "render/LightProbeGroup.h"
#include "render/LightProbes.h"
#include "render/LightmapSettings.h"
#include "render/LineRenderer.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/Pipeline.h"
#include "render/RenderSettings.h"
#include "render/SceneSettings.h"
#include "render/Skybox.h"
#include "render/Renderer.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/SpriteRenderer.h"
#include "render/TextMesh.h"
#include "render/TrailRenderer.h"

void HandOverRenderClassCallbacks()
{
    // The graphics settings class carries the camera registry's life, whether or not a settings object loads.
    SetCoreClassCallbacks(ClassIDs::GraphicsSettings, {&GraphicsSettings::RegisterClass,
                                                       &GraphicsSettings::InitializeClass, nullptr,
                                                       &GraphicsSettings::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::Camera, {&Camera::RegisterClass, &Camera::InitializeClass, nullptr,
                                             &Camera::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::Mesh, {&Mesh::RegisterClass, nullptr, nullptr, nullptr});
    // The renderer class brings up the culling scene and the intermediate renderers' pools and takes them down.
    SetCoreClassCallbacks(ClassIDs::Renderer,
                          {&Renderer::RegisterClass, &Renderer::InitializeClass, nullptr, &Renderer::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::Pipeline, {&Pipeline::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::SpriteRenderer, {&SpriteRenderer::RegisterClass, &SpriteRenderer::InitializeClass,
                                                     nullptr, &SpriteRenderer::CleanupClass});
    // The skinned renderer class owns the skinning list and the blend-shape curve binding.
    SetCoreClassCallbacks(ClassIDs::SkinnedMeshRenderer,
                          {&SkinnedMeshRenderer::RegisterClass, &SkinnedMeshRenderer::InitializeClass, nullptr,
                           &SkinnedMeshRenderer::CleanupClass});
    // LOD groups: the class and its transform-changed handler.
    SetCoreClassCallbacks(ClassIDs::LODGroup, {&LODGroup::RegisterClass, &LODGroup::InitializeClass, nullptr, nullptr});
    // Line and trail bands.
    SetCoreClassCallbacks(ClassIDs::LineRenderer, {&LineRenderer::RegisterClass, &LineRenderer::InitializeClass,
                                                   nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::TrailRenderer, {&TrailRenderer::RegisterClass, &TrailRenderer::InitializeClass,
                                                    nullptr, nullptr});
    // The mesh renderer installs its batch routine with RenderBatcher and takes it out at cleanup.
    SetCoreClassCallbacks(ClassIDs::MeshRenderer, {&MeshRenderer::RegisterClass, &MeshRenderer::InitializeClass,
                                                   nullptr, &MeshRenderer::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::MeshFilter,
                          {&MeshFilter::RegisterClass, &MeshFilter::InitializeClass, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::TextMesh, {&TextMesh::RegisterClass, &TextMesh::InitializeClass, nullptr, nullptr});
    // The render settings class installs the pass code's fog-mode query and, once the device exists, makes the
    // built-in textures.
    SetCoreClassCallbacks(ClassIDs::RenderSettings,
                          {&RenderSettings::RegisterClass, &RenderSettings::InitializeClass,
                           &RenderSettings::InitializeGraphics, &RenderSettings::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::Skybox, {&Skybox::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::HaloManager, {&HaloManager::RegisterClass, nullptr, nullptr, nullptr});
    // The scene's baked lighting and the markers of its probes.
    SetCoreClassCallbacks(ClassIDs::LightmapSettings, {&LightmapSettings::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::LightProbeGroup, {&LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::LightProbes, {&LightProbes::RegisterClass, nullptr, nullptr, nullptr});
    // Lights: the class and its transform-changed handler; the light registry lives with the render settings class.
    SetCoreClassCallbacks(ClassIDs::Light, {&Light::RegisterClass, &Light::InitializeClass, nullptr, nullptr});
    // Halo components and the camera's halo layer.
    SetCoreClassCallbacks(ClassIDs::Halo, {&Halo::RegisterClass, &Halo::InitializeClass, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::HaloLayer, {&HaloLayer::RegisterClass, nullptr, nullptr, nullptr});
    // Lens flares: the asset, the component with its transform-changed handler, the camera's flare layer.
    SetCoreClassCallbacks(ClassIDs::Flare, {&Flare::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::LensFlare, {&LensFlare::RegisterClass, &LensFlare::InitializeClass, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::FlareLayer, {&FlareLayer::RegisterClass, nullptr, nullptr, nullptr});
    // Projectors and the renames of their older stored fields.
    SetCoreClassCallbacks(ClassIDs::Projector,
                          {&Projector::RegisterClass, &Projector::InitializeClass, nullptr, nullptr});
    // The scene's occlusion data and its portals; the scene settings class carries the culling scene's life.
    SetCoreClassCallbacks(ClassIDs::SceneSettings, {&SceneSettings::RegisterClass, &SceneSettings::InitializeClass,
                                                    nullptr, &SceneSettings::CleanupClass});
    SetCoreClassCallbacks(ClassIDs::OcclusionPortal, {&OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::OcclusionArea, {&OcclusionArea::RegisterClass, nullptr, nullptr, nullptr});
}
