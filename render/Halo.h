// Halo: a component that shows a soft glow at its game object's position through the scene's halo manager, and
// HaloLayer, the camera component kept for stored scenes (halos draw for every camera).
#pragma once

#include <cstdint>

#include "core/ColorRGBA.h"
#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

class Halo : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Halo;

    // Enabled, grey (128, 128, 128, 255), radius 5, not registered.
    Halo(MemoryLabel label, ObjectCreationMode mode);
    ~Halo() override;
    int32_t GetClassID() const override { return ClassIDs::Halo; }
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    // Enabled on an active game object: holds an entry of the halo manager.
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // Installs the transform-changed handler.
    static void InitializeClass();

    // Writes position, colour, radius and layer into the entry while registered.
    void UpdateEntry();
    int32_t GetHaloID() const { return m_HaloID; }

    PackedColorRGBA m_Color;
    float m_Size = 5.0f;

private:
    int32_t m_HaloID = 0;
};

class HaloLayer : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::HaloLayer;
    HaloLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::HaloLayer; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
};
