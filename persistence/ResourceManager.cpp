// ResourceManager: the assets the game can load by path at run time, and what each of them needs loaded first.
#include "persistence/ResourceManager.h"

#include <algorithm>
#include <set>

#include "core/StringUtilities.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

namespace
{
// The one ordering behind both the sort in Transfer and the binary search in PreloadDependencies.
// The two must agree, or the search would miss entries that are present.
bool ResourceDependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

template <class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
}

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    // PreloadDependencies searches this list by halving, so it must be sorted before the first
    // lookup. Code that changes the list outside a read has to restore the order itself.
    if constexpr (TransferFunction::kIsReading)
        std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), ResourceDependencyLess);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // Only the argument is lowered: "UI/Icon" finds entries stored as "ui/icon". An unknown path
    // gives two equal iterators, an empty range.
    return m_Container.equal_range(ToLowerASCII(path));
}

void ResourceManager::PreloadDependencies(InstanceID instanceID)
{
    // Depth first in list order, on a stack of its own: the lists come from a file and may chain deeply.
    struct Visit
    {
        size_t element;          // index into m_DependentAssets
        size_t nextDependency;
    };
    // IDs whose lists were already entered. This ends cycles: if A needs B and B needs A, each
    // list is walked once.
    std::set<InstanceID> visited;
    std::vector<Visit> stack;
    auto enter = [&](InstanceID id) {
        if (visited.count(id) != 0)
            return;
        ResourceManager_Dependency probe;
        probe.m_Object.SetInstanceID(id);
        // lower_bound gives the first entry not below the ID, which may belong to another object,
        // hence the comparison that follows. An object without an entry is a leaf and is not
        // pushed.
        auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), probe, ResourceDependencyLess);
        if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != id)
            return;
        visited.insert(id);
        stack.push_back({static_cast<size_t>(found - m_DependentAssets.begin()), 0});
    };

    enter(instanceID);
    while (!stack.empty())
    {
        Visit& top = stack.back();
        const std::vector<PPtr<Object>>& dependencies = m_DependentAssets[top.element].m_Dependencies;
        if (top.nextDependency == dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position is advanced before enter runs, because enter may grow the stack and leave
        // the top reference dangling.
        const InstanceID dependency = dependencies[top.nextDependency++].GetInstanceID();
        // A dependency is resolved before its own list is walked. With 5 needing 7 and 9, and 7
        // needing 8, the order is 7, 8, 9; the starting object 5 is not resolved itself.
        ResolveObjectRefUnchecked(dependency);
        enter(dependency);
    }
}

void ResourceManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ResourceManager, sizeof(ResourceManager),
                                     &ProduceObject<ResourceManager>);
}

// Expects the manager to exist, as the slot's pointer is dereferenced untested.
ResourceManager& GetResourceManager()
{
    return *static_cast<ResourceManager*>(GetManagerContext().GetManager(kResourceManagerSlot));
}
