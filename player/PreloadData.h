// PreloadData: the assets a level needs loaded before its own objects, stored as object 1 of its shared assets.
#pragma once

#include <vector>

#include "object/NamedObject.h"
#include "object/PPtr.h"

class PreloadData : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::PreloadData;

    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    int32_t GetClassID() const override { return ClassIDs::PreloadData; }
    // Like scripts and settings managers, passed over by the reference scan.
    bool SkipReferenceScan() const override { return true; }

    // The NamedObject part, then "m_Assets".
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    std::vector<PPtr<Object>> m_Assets;   // loaded in this order
};
