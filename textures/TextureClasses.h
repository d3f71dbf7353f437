// TextureClasses: hands the texture classes to the class registry and the texture upload to the player.
#pragma once

// Run before RegisterAllClassCallbacks, like the render layer's hand-over.
void HandOverTextureClassCallbacks();
