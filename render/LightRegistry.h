// LightRegistry: the process-wide list of lights enabled on active game objects, in the order they joined.
#pragma once

#include <cstdint>
#include <vector>

#include "object/Behaviour.h"

class Light;

class LightRegistry
{
public:
    LightRegistry();
    // Every member is unlinked.
    ~LightRegistry();
    LightRegistry(const LightRegistry&) = delete;
    LightRegistry& operator=(const LightRegistry&) = delete;

    // Appends the light; a light already in the list moves to its end.
    void Add(Light& light);
    // Unlinks the light; a light not in the list is left alone.
    void Remove(Light& light);

    // Registered lights of that type whose culling mask contains the layer, in registry order.
    std::vector<Light*> GetLights(int32_t type, int32_t layer) const;
    // Every registered light in registry order; `out` is cleared first, so a per-frame caller can reuse it.
    void CollectAll(std::vector<Light*>& out) const;
    int32_t Count() const;
    // The first member, and the one after a member; null past the end.
    Light* GetFirst() const;
    Light* GetNext(const Light& light) const;

private:
    BehaviourListNode head;
};

// Made empty at start-up and destroyed at shutdown by the render settings' class set-up and cleanup.
void CreateLightRegistry();
void DestroyLightRegistry();
// Null before start-up and after shutdown.
LightRegistry* GetLightRegistryPtr();
LightRegistry& GetLightRegistry();
