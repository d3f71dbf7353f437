// RenderClasses: hands the class callbacks of the render layer's engine-core classes to the class registry.
#pragma once

// Run before RegisterAllClassCallbacks: the player's start-up cannot name this layer, so the program that
// links it (the game, the data tool) hands its classes over first.
void HandOverRenderClassCallbacks();
