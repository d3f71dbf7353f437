// AssetBundleCreateRequest: the engine request behind a script AssetBundleCreateRequest: the bundle it made and
// whether its compatibility rows are to be checked.
#pragma once

#include <cstdint>

#include "persistence/AsyncOperation.h"
#include "serialize/InstanceID.h"

class AssetBundleCreateRequest : public AsyncOperation
{
public:
    // The bundle exists once the request is made: it is done at once.
    explicit AssetBundleCreateRequest(InstanceID assetBundle) : m_AssetBundle(assetBundle) {}

    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }

    InstanceID GetAssetBundleInstanceID() const { return m_AssetBundle; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks != 0; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = 0; }

private:
    InstanceID m_AssetBundle = 0;      // 0 for none
    uint8_t m_CompatibilityChecks = 1;
};
