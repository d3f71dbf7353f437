// SceneRenderLoop: what a camera draws of the scene: the renderers its cull found visible, ordered by render
// queue (opaque by material and mesh, transparent back to front), each pass applied once per run of renderers that
// share it and the run handed to RenderBatcher, so that small meshes merge into single draws.
#pragma once

class Camera;

// The camera's viewport and matrices are set up and its cull is current (nothing is drawn without one).
void RenderSceneRenderers(Camera& camera);
