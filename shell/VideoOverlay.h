// VideoOverlay: the content images of visible views drawn over a presented frame, and the movie the player is
// asked to show over the game.
#pragma once

#include <cstdint>
#include <string>

namespace ioskit
{
class View;
}

// Draws, in view order (a view before its subviews, hidden and fully transparent subtrees skipped), every
// background colour (blended by its alpha), content image (blended by its texels' alpha) and layer border of the
// tree under root, scaled (nearest texel) into the view's frame. The frame
// is RGBA, top row first, of width x height pixels covering root's bounds. The views in front of root in its window
// (a presented page) are drawn after it.
void DrawViewContentImages(const ioskit::View& root, uint32_t width, uint32_t height, uint8_t* rgba);

// Once the engine runs: loads the movie file, plays it on ready into a video view over the root view, and removes
// the view when the movie ends. The failure of a file that cannot play is printed by the video player.
void StartVideoOverRootView(const std::string& path);

// Once the engine runs: loads the movie file and, once ready, plays it in texture mode; before every present of
// the OpenGL ES screen the frame texture due (curFrameTexture) is drawn over the whole game frame, until the movie
// ends. A movie that cannot play to a texture is reported by the video player and nothing is drawn.
void StartVideoTextureOverGame(const std::string& path);
