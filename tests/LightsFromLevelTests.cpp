// Lights of a first scene built by tavix-data, loaded as the player loads its first level: the enabled ones on
// active game objects join the light registry in load order, the load checks clamp what they must, and a light
// drawing a halo has its entry in the level's halo manager.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/HaloManager.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "render/RenderSettings.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

namespace
{
class LightsFromLevelTest : public FirstLevelTest
{
protected:
    LightsFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/lights") {}

    static Light* FindLight(const std::string& ownerName)
    {
        std::vector<Object*> lights;
        FindObjectsOfClass(ClassIDs::Light, &lights, false);
        for (Object* object : lights)
        {
            auto* light = static_cast<Light*>(object);
            if (light->GetGameObjectPtr() != nullptr && ownerName == light->GetGameObjectPtr()->GetName())
                return light;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(LightsFromLevelTest, LoadedLightsJoinTheRegistryAndTheHaloManager)
{
    {
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});

    std::vector<Light*> registered;
    GetLightRegistry().CollectAll(registered);
    std::vector<std::string> names;
    for (Light* light : registered)
        names.push_back(light->GetGameObjectPtr()->GetName());
    // The disabled "Sun" and the light of the inactive "Cellar" stay out.
    EXPECT_EQ(names, (std::vector<std::string>{"Lantern", "Torch", "Broken"}));

    Light* torch = FindLight("Torch");
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->GetSpotAngle(), 179.0f);
    EXPECT_EQ(torch->GetShadows().m_Softness, 1.0f);
    EXPECT_EQ(torch->GetLightKeyword(), kLightKeywordSpot);

    RenderSettings* settings = GetRenderSettingsPtr();
    HaloManager* halos = GetHaloManagerPtr();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(halos, nullptr);
    Light* lantern = FindLight("Lantern");
    ASSERT_NE(lantern, nullptr);
    ASSERT_EQ(halos->GetEntries().size(), 1u);
    const HaloEntry& entry = halos->GetEntries()[0];
    EXPECT_EQ(entry.id, lantern->GetHaloHandle());
    // Colour x (halo strength 0.25 x intensity 2 x alpha 1), each channel x 255, rounded.
    const auto channel = [](float value) { return static_cast<uint8_t>(std::lround(value * 0.5f * 255.0f)); };
    EXPECT_EQ(entry.color, PackedColorRGBA(channel(1.0f), channel(0.5f), channel(0.2f), channel(1.0f)));
    EXPECT_EQ(entry.layerMask, 1u << 3);
    EXPECT_FLOAT_EQ(entry.size, 0.25f * 8.0f);
    EXPECT_EQ(entry.position, Vector3f(1.0f, 2.0f, 3.0f));

    // The unknown stored type loaded quietly; building its fixed-function record says so.
    Light* broken = FindLight("Broken");
    ASSERT_NE(broken, nullptr);
    broken->SetupFixedFunctionLight(0, 1.0f);
    EXPECT_EQ(capture.Count("Unsupported light type"), 1);
}
