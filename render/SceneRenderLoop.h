// SceneRenderLoop: what a camera draws of the scene: its render loop over the renderers its cull found visible.
#pragma once

class Camera;

// The camera's viewport and matrices are set up and its cull is current (without one the camera only clears).
void RenderSceneRenderers(Camera& camera);
