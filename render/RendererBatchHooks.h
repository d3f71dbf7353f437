// RendererBatchHooks: what the batcher needs of any renderer (its kind, its particle mode, drawing it alone),
// answered by the render layer's renderers.
#pragma once

// Fills the batcher's renderer hooks that are still empty; the kinds' batch routines are left to their classes.
void InstallRendererBatchHooks();
