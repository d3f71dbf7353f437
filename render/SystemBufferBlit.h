// SystemBufferBlit: how a frame the game drew into an off-screen target below the screen's resolution reaches the
// screen: the target's texture is drawn over the whole current target through "Hidden/BlitCopy".
#pragma once

#include <cstdint>

// Draws the GL texture (targetWidth x targetHeight pixels) scaled over the current target of systemWidth x
// systemHeight pixels, which is cleared first; viewport, scissor and matrices are put back afterwards. False when
// there is no device, no blit shader or no dynamic geometry buffer.
bool BlitOffscreenTextureToSystemBufferGLES(uint32_t glTexture, uint32_t targetWidth, uint32_t targetHeight,
                                            uint32_t systemWidth, uint32_t systemHeight);
// Draws the screen's blit texture (GetLowerResBlitTexture) as its caller set it up (size, and the device's texture
// under its ID) over the current target in the same way.
bool BlitLowerResTextureToSystemBuffer(uint32_t systemWidth, uint32_t systemHeight);
