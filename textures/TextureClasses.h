// TextureClasses: hands the texture classes to the class registry; the built-in textures come with graphics.
#pragma once

// Run before RegisterAllClassCallbacks, like the render layer's hand-over.
void HandOverTextureClassCallbacks();
