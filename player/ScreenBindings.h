// ScreenBindings: the engine's implementations of the internal calls of TavixEngine.Screen, over the screen
// manager of the player.
#pragma once

// Generated from the Screen call table; the player runs it with the render stack's registrar.
void RegisterScreenBindings();
