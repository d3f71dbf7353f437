// Writes a formula movie for the end-to-end tests: PATH WIDTH HEIGHT FRAMES FPS [lossy] [audio].
#include "kits/media/tests/MovieFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s PATH WIDTH HEIGHT FRAMES FPS [lossy] [audio]\n", argv[0]);
        return 2;
    }
    mediakit_test::MovieSpec spec;
    spec.width = std::atoi(argv[2]);
    spec.height = std::atoi(argv[3]);
    spec.frames = std::atoi(argv[4]);
    spec.framesPerSecond = std::atoi(argv[5]);
    for (int i = 6; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "lossy") == 0)
            spec.video = mediakit_test::VideoCodec::Lossy;
        else if (std::strcmp(argv[i], "audio") == 0)
            spec.audio = true;
    }
    const std::string failure = mediakit_test::WriteMovie(argv[1], spec);
    if (!failure.empty())
    {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
