// The render settings and halo manager of a first scene built by tavix-data, loaded as the player loads its first
// level: the file's objects fill manager slots 18 and 19 (the ones made from code before the load are gone), the
// settings publish their stored fog, and the halo manager draws at queue 3000.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gfx/BuiltinShaderParams.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/PostLoadQueue.h"
#include "player/PlayerModuleCalls.h"
#include "render/CameraRegistry.h"
#include "render/HaloManager.h"
#include "render/RenderSettings.h"
#include "shaders/PassApply.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

namespace
{
class LevelManagersFromLevelTest : public FirstLevelTest
{
protected:
    LevelManagersFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/halo") {}

    float DeviceVectorX(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return index >= 0 ? device->GetBuiltinParamValues().Vector(index)[0] : -1.0f;
    }
};
} // namespace

TEST_F(LevelManagersFromLevelTest, TheFilesRenderSettingsAndHaloManagerBecomeTheLevelsManagers)
{
    {
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    // Before the level, the level slots hold managers made from code.
    PostLoadQueue before(kMemBaseObject);
    RebindManagersAfterLoad(before);
    ASSERT_NE(GetRenderSettingsPtr(), nullptr);
    ASSERT_NE(GetHaloManagerPtr(), nullptr);
    const InstanceID madeSettings = GetRenderSettingsPtr()->GetInstanceID();
    const InstanceID madeHalo = GetHaloManagerPtr()->GetInstanceID();

    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});

    // The made ones are gone; the only ones alive are the file's, in the slots.
    EXPECT_EQ(FindLoadedObject(madeSettings), nullptr);
    EXPECT_EQ(FindLoadedObject(madeHalo), nullptr);
    std::vector<Object*> allSettings, allHalos;
    FindObjectsOfClass(ClassIDs::RenderSettings, &allSettings, false);
    FindObjectsOfClass(ClassIDs::HaloManager, &allHalos, false);
    ASSERT_EQ(allSettings.size(), 1u);
    ASSERT_EQ(allHalos.size(), 1u);
    RenderSettings* settings = GetRenderSettingsPtr();
    HaloManager* halo = GetHaloManagerPtr();
    EXPECT_EQ(settings, allSettings[0]);
    EXPECT_EQ(halo, allHalos[0]);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(halo, nullptr);

    // Fog on publishes the stored linear range, density and mode.
    EXPECT_FLOAT_EQ(settings->m_HaloStrength, 0.75f);
    EXPECT_FLOAT_EQ(DeviceVectorX("tavix_FogStart"), 2.0f);
    EXPECT_FLOAT_EQ(DeviceVectorX("tavix_FogEnd"), 40.0f);
    EXPECT_FLOAT_EQ(DeviceVectorX("tavix_FogDensity"), 0.4f);
    EXPECT_EQ(Shadekiln::GetRenderSettingsFogMode(), 1);

    // Exactly one halo manager draws at queue 3000: the file's.
    std::vector<std::pair<int32_t, CameraCustomRenderer*>> custom(GetCameraRegistry().GetCustomRenderers().begin(),
                                                                  GetCameraRegistry().GetCustomRenderers().end());
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].first, 3000);
    EXPECT_EQ(custom[0].second, static_cast<CameraCustomRenderer*>(halo));
}
