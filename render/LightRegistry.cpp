// LightRegistry: the process-wide list of lights enabled on active game objects, in the order they joined.
#include "render/LightRegistry.h"

#include <memory>

#include "object/IntrusiveList.h"
#include "render/Light.h"

namespace
{
// Threads lights into a circular doubly linked list through a node that each light carries, so
// membership needs no separate storage. A walk begins after the head and ends on coming back to
// it, which is then reported as null. The process-wide instance has to be created before
// GetLightRegistry is called, because that function dereferences the pointer unchecked.
std::unique_ptr<LightRegistry> s_LightRegistry;

Light* LightOfNode(const BehaviourListNode* node, const BehaviourListNode& head)
{
    return node == &head ? nullptr : static_cast<Light*>(node->owner);
}
} // namespace

LightRegistry::LightRegistry()
{
    InitListHead(head);
}

LightRegistry::~LightRegistry()
{
    DetachAllListNodes(head);
}

void LightRegistry::Add(Light& light)
{
    BehaviourListNode& node = light.registryNode;
    // Comes before relinking: a light that is already a member would otherwise leave its old
    // neighbours pointing at a node that has moved.
    UnlinkListNode(node);
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

void LightRegistry::Remove(Light& light)
{
    UnlinkListNode(light.registryNode);
}

std::vector<Light*> LightRegistry::GetLights(int32_t type, int32_t layer) const
{
    std::vector<Light*> lights;
    // Layer 5 gives mask 32. A layer outside 0 to 31 gives 0, which matches no light and avoids an
    // undefined shift.
    const uint32_t layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (Light* light = GetFirst(); light != nullptr; light = GetNext(*light))
        if (light->GetType() == type && (light->GetCullingMask() & layerBit) != 0)
            lights.push_back(light);
    return lights;
}

void LightRegistry::CollectAll(std::vector<Light*>& out) const
{
    out.clear();
    for (Light* light = GetFirst(); light != nullptr; light = GetNext(*light))
        out.push_back(light);
}

int32_t LightRegistry::Count() const
{
    int32_t count = 0;
    for (const BehaviourListNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}

Light* LightRegistry::GetFirst() const
{
    return LightOfNode(head.next, head);
}

Light* LightRegistry::GetNext(const Light& light) const
{
    const BehaviourListNode* next = light.registryNode.next;
    // A null link means the light is in no list, so the walk ends here.
    return next == nullptr ? nullptr : LightOfNode(next, head);
}

void CreateLightRegistry()
{
    if (s_LightRegistry == nullptr)
        s_LightRegistry = std::make_unique<LightRegistry>();
}

void DestroyLightRegistry()
{
    s_LightRegistry.reset();
}

LightRegistry* GetLightRegistryPtr()
{
    return s_LightRegistry.get();
}

LightRegistry& GetLightRegistry()
{
    return *s_LightRegistry;
}
