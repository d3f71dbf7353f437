// ShadowTestSupport: the recording-device render scene with a quality settings manager whose current level the
// shadow tests set, and the shadow keywords read back by name.
#pragma once

#include <string>
#include <vector>

#include "object/ManagerContext.h"
#include "persistence/QualitySettings.h"
#include "render/tests/RenderSceneFixture.h"
#include "shaders/ShaderKeywords.h"

class ShadowSceneTest : public RenderSceneFixture
{
protected:
    void SetUp() override
    {
        extraClasses = [] {
            SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
        };
        RenderSceneFixture::SetUp();
        quality = static_cast<QualitySettings*>(
            Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        GetManagerContext().SetManager(kQualitySettingsSlot, quality);
        SetActiveShaderKeywords(0);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        SetActiveShaderKeywords(0);
        RenderSceneFixture::TearDown();
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {});
    }

    QualitySetting& Level() { return quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)]; }

    // The shadow keywords on now, in their registry order.
    static std::vector<std::string> ShadowKeywordsOn()
    {
        std::vector<std::string> on;
        for (const char* name : {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                                 "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
            if (HasShaderKeywordIndex(GetActiveShaderKeywords(), GetShaderKeywordIndex(name)))
                on.push_back(name);
        return on;
    }

    QualitySettings* quality = nullptr;
};
