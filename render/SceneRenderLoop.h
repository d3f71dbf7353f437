// SceneRenderLoop: what a camera draws of the scene: its render loop over the renderers its cull found visible.
#pragma once

class Camera;
struct CullResults;

// The camera's viewport and matrices are set up; the cull is the camera's own of this render.
void RenderSceneRenderers(Camera& camera, const CullResults& cull);
