// LightProbeGroup: the component that marks where a scene's light probes were placed. The baked probes live in the
// scene's LightProbes asset; at run time the group is an empty behaviour.
#pragma once

#include <cstdint>

#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class LightProbeGroup : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::LightProbeGroup;

    // Enabled.
    LightProbeGroup(MemoryLabel label, ObjectCreationMode mode);
    ~LightProbeGroup() override;
    int32_t GetClassID() const override { return ClassIDs::LightProbeGroup; }
    // A probe group takes part in no update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The behaviour part only: the game object and the enabled flag.
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
};
