// MovieFixture: movies the tests make through the codec libraries' encoders, whose pixel (x, y) of frame k and
// whose audio samples follow known formulas.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mediakit_test
{
enum class VideoCodec
{
    None,
    Lossless,  // FFV1 in Matroska, BGRA frames stored as they are
    Lossy,     // MPEG-4 part 2, 4:2:0
};

struct MovieRecipe
{
    VideoCodec video = VideoCodec::Lossless;
    int width = 64;
    int height = 48;
    int frames = 10;
    int framesPerSecond = 10;
    bool audio = false;           // a 16-bit PCM sine track as long as the video (or one second without video)
    int audioSampleRate = 8000;
    double sineHertz = 440.0;
    double sineAmplitude = 12000.0;
};

// The formula frame's colour at (x, y) of frame k.
inline uint8_t FormulaRed(int x, int y, int k) { return static_cast<uint8_t>((x * 3 + k * 7) & 255); (void)y; }
inline uint8_t FormulaGreen(int x, int y, int k) { return static_cast<uint8_t>((y * 5 + k * 11) & 255); (void)x; }
inline uint8_t FormulaBlue(int x, int y, int k) { return static_cast<uint8_t>((x + 2 * y + k * 13) & 255); }
int16_t FormulaSample(const MovieRecipe& recipe, int64_t index);

// A fresh directory of the test's own, removed with its contents at destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Writes the movie; an empty text on success, else what failed.
std::string WriteMovie(const std::string& path, const MovieRecipe& recipe);
// Writes a lossless formula movie (the recipe's defaults otherwise) of the frames at the rate into the folder under
// the name; its path, or empty with what failed in outError.
std::string WriteFormulaMovie(const TempDir& dir, const std::string& name, int frames, int framesPerSecond,
                              std::string& outError);

// Writes a raw MPEG-4 part 2 stream (no container) whose frames come at each size in turn, framesEach frames of
// formula frames 0, 1, ... per size: the stream's frame size changes mid-way.
std::string WriteSizeChangingStream(const std::string& path, const std::vector<std::pair<int, int>>& sizes, int framesEach);
}
