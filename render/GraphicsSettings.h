// GraphicsSettings: the global settings manager that lists the shaders always included with the game's data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LabelledAllocator.h"
#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"
#include "serialize/SerializeTraits.h"

#include "shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::GraphicsSettings;
    using ShaderList = std::vector<PPtr<Shader>, LabelledAllocator<PPtr<Shader>, kMemRenderer>>;

    // Created with an empty list.
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::GraphicsSettings; }

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    // The camera registry lives from the class's initialisation to its cleanup.
    static void InitializeClass();
    static void CleanupClass();

    ShaderList m_AlwaysIncludedShaders;   // entries whose shader is gone stay as references
};
