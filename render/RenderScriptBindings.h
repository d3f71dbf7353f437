// RenderScriptBindings: the script bindings of the render stack (meshes, textures, sprites, shaders, materials,
// cameras, renderers and lights), which sit above the scripting layer and so are handed to it by the player.
#pragma once

// Registers every render-stack bindings file; the player hands it to scripting start-up.
void RegisterRenderScriptBindings();

// One registrar per bindings file, generated from that file's call table.
void RegisterMeshBindings();
void RegisterTextureBindings();
void RegisterSpriteBindings();
void RegisterMaterialBindings();
void RegisterCameraBindings();
void RegisterRendererBindings();
void RegisterLightBindings();
