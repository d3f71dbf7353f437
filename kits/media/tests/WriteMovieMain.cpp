// Writes a formula movie for the end-to-end tests: PATH WIDTH HEIGHT FRAMES FPS [lossy] [audio].
#include "kits/media/tests/MovieFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the command line into a recipe and has WriteMovie encode it. The exit status is 2 for too
// few arguments, 1 when writing fails, with the reason on stderr, and 0 on success.
int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s PATH WIDTH HEIGHT FRAMES FPS [lossy] [audio]\n", argv[0]);
        return 2;
    }
    mediakit_test::MovieRecipe recipe;
    recipe.width = std::atoi(argv[2]);
    recipe.height = std::atoi(argv[3]);
    recipe.frames = std::atoi(argv[4]);
    recipe.framesPerSecond = std::atoi(argv[5]);
    // The options may come in either order; a word that is neither leaves the recipe as it is.
    for (int i = 6; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "lossy") == 0)
            recipe.video = mediakit_test::VideoCodec::Lossy;
        else if (std::strcmp(argv[i], "audio") == 0)
            recipe.audio = true;
    }
    const std::string failure = mediakit_test::WriteMovie(argv[1], recipe);
    if (!failure.empty())
    {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
