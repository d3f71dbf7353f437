// An animated procedural material of a level built by tavix-data, loaded as the player loads its first level and
// run for frames of a fixed frame clock through the player's registration: after the worker has finished each
// frame's generation, its texture shows the colour its package gives for the last $time the material sent.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/PlatformTime.h"
#include "object/GameManagerLoading.h"
#include "player/EngineRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "player/TimeManager.h"
#include "tests/FirstLevelTest.h"
#include "textures/ProceduralMaterial.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceSystem.h"

namespace
{
// Keeps the bytes of every 2D upload.
class PixelRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, image);
        last[texture.value] = std::vector<uint8_t>(image.data, image.data + image.dataSizeBytes);
    }
    std::map<uint64_t, std::vector<uint8_t>> last;
};

double gFrameClock = 100.0;
double FrameClock()
{
    return gFrameClock;
}

class AnimatedProceduralFromLevelTest : public FirstLevelTest
{
protected:
    AnimatedProceduralFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/procedural_animated") {}
    void SetUp() override
    {
        SetMonotonicClockSource(&FrameClock);
        FirstLevelTest::SetUp();
        pixels = new PixelRecordingDevice();
        device.reset(pixels);
        SetMainGfxDevice(pixels);
        // The substance worker starts with the graphics.
        InitializeClassesWithGraphics();
        // Every call the player installs, the procedural textures' frame step and clock among them.
        SetPlayerModuleCalls(PlayerModuleCalls());
        InstallPlayerModuleCalls();
    }
    void TearDown() override
    {
        FirstLevelTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }
    PixelRecordingDevice* pixels = nullptr;
};
} // namespace

TEST_F(AnimatedProceduralFromLevelTest, EachFrameShowsTheColourOfTheLastTimeSent)
{
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    std::vector<Object*> found;
    FindObjectsOfClass(ClassIDs::ProceduralMaterial, &found, false);
    ASSERT_EQ(found.size(), 1u);
    const InstanceID materialID = found[0]->GetInstanceID();
    auto* material = static_cast<ProceduralMaterial*>(found[0]);
    const double rate = material->GetAnimationUpdateRate() / 1000.0;
    ASSERT_GT(rate, 0.0);
    ASSERT_EQ(material->GetTextureObjects().size(), 1u);
    const uint64_t texture = material->GetTextureObjects()[0]->GetTextureID().value;
    SubstanceSystem* system = SubstanceSystem::Get();
    ASSERT_NE(system, nullptr);
    TimeManager* time = TimeManager::Instance();
    ASSERT_NE(time, nullptr);

    // The package: red follows $time (clamped to [0, 1]), green 0.25, blue 0.75, as bytes round(v x 255).
    auto colour = [](float t) {
        return std::vector<uint8_t>{uint8_t(std::lround(std::fmin(t, 1.0f) * 255.0f)), 64, 191};
    };
    float last = 0.0f;
    int sent = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        gFrameClock += 0.01;
        time->AdvanceFrameTime();
        const float now = static_cast<float>(time->GetCurTime());
        if (now < last || double(now) > double(last) + rate)
        {
            last = now;
            ++sent;
        }
        GetPlayerModuleCalls().updateProceduralTextures();
        system->WaitForIdle(nullptr);
        ASSERT_EQ(FindLoadedObject(materialID), material);
        EXPECT_EQ(material->GetLastAnimationTime(), last) << "frame " << frame;
        const std::vector<uint8_t>& shown = pixels->last[texture];
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(shown.begin() + 4 * 27, shown.begin() + 4 * 27 + 3), colour(last))
            << "frame " << frame << " at time " << now;
    }
    // 0.4 s of frames at 25 ms between sends: the material sent well over a handful of times.
    EXPECT_GE(sent, 10);
}
