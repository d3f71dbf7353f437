// GameObjectConsistency: the repair of a game object's component list and of its transform.
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"

namespace
{
// The hide flags a component gets when another game object's list claims it.
constexpr int32_t kConsistencyForeignComponentHideFlags = 13;

bool ConsistencyIsTransformClass(int32_t classID)
{
    return classID == ClassIDs::Transform || classID == ClassIDs::RectTransform;
}
} // namespace

void GameObject::CheckConsistency()
{
    const InstanceID ownID = GetInstanceID();
    for (int32_t i = 0; i < GetComponentCount();)
    {
        if (IsObjectAvailable(m_Component[i].component.GetInstanceID()))
        {
            ++i;
            continue;
        }
        const std::string message =
            FormatString("Component %s could not be loaded when loading game object. Cleaning up!",
                         ClassRegistry::GetClassName(m_Component[i].classID).c_str());
        ErrorStringObject(message.c_str(), ownID);
        EraseComponentEntry(i);
    }
    for (ComponentEntry& entry : m_Component)
        entry.component.Resolve();

    for (int32_t i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[i].component.Resolve();
        if (component == nullptr)
        {
            const std::string message =
                "Failed to load component (" + ClassRegistry::GetClassName(m_Component[i].classID) + ")! Removing it!";
            ErrorStringObject(message.c_str(), ownID);
            EraseComponentEntry(i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            const std::string message =
                "Component (" + component->GetClassNameString() + ") has a broken GameObject reference. Fixing!";
            ErrorStringObject(message.c_str(), ownID);
            ++i;
            continue;
        }
        // It belongs to another game object: that one keeps it.
        const std::string message = "Failed to load component (" + component->GetClassNameString() + ")! Removing it!";
        ErrorStringObject(message.c_str(), ownID);
        component->SetHideFlags(kConsistencyForeignComponentHideFlags);
        EraseComponentEntry(i);
    }
    FixTransformComponent(false, false);
}

void GameObject::FixTransformComponent(bool preferPlainTransform, bool evenIfPersistent)
{
    Transform* kept = nullptr;
    int32_t keptIndex = -1;
    bool mixedPairMerged = false;
    for (int32_t i = 0; i < GetComponentCount();)
    {
        const int32_t classID = m_Component[i].classID;
        auto* transform = ConsistencyIsTransformClass(classID) ? static_cast<Transform*>(GetComponentAtIndex(i)) : nullptr;
        if (transform == nullptr)
        {
            ++i;
            continue;
        }
        if (kept == nullptr)
        {
            kept = transform;
            keptIndex = i++;
            continue;
        }
        // Persistent objects are repaired only when forced.
        if (!evenIfPersistent && IsPersistent())
            return;
        if (classID == m_Component[keptIndex].classID || mixedPairMerged)
        {
            MergeTransformInto(*transform, *kept, false);
            RemoveComponentAtIndex(i);
            DeleteObjectNow(transform);
            continue;
        }
        mixedPairMerged = true;
        if (m_Component[keptIndex].classID == ClassIDs::RectTransform && !preferPlainTransform)
        {
            MergeTransformInto(*transform, *kept, true);
            RemoveComponentAtIndex(i);
            DeleteObjectNow(transform);
            continue;
        }
        MergeTransformInto(*kept, *transform, true);
        RemoveComponentAtIndex(keptIndex);
        DeleteObjectNow(kept);
        kept = transform;
        keptIndex = i - 1;
    }

    if (kept == nullptr)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        // Producing a transform runs this repair again, which moves it to the front.
        AddComponent(*this, ClassIDs::Transform, nullptr, nullptr);
        return;
    }
    if (keptIndex != 0)
    {
        const ComponentEntry first = m_Component[0];
        m_Component[0] = m_Component[keptIndex];
        m_Component[keptIndex] = first;
    }
}

void MergeTransformInto(Transform& source, Transform& target, bool copyLocalValues)
{
    target.m_WantsTransformChanged = source.m_WantsTransformChanged;

    if (Transform* father = source.GetParent())
    {
        source.m_Father.SetObject(nullptr);
        if (target.GetParent() != nullptr)
        {
            father->RemoveFromChildren(&source);
        }
        else
        {
            for (int32_t i = 0; i < father->GetChildCount(); ++i)
            {
                if (father->m_Children[i].RefersTo(&source))
                {
                    father->m_Children[i].SetObject(&target);
                    break;
                }
            }
            target.m_Father.SetObject(father);
        }
    }

    for (int32_t i = 0; i < source.GetChildCount(); ++i)
    {
        Transform* child = source.GetChildAt(i);
        if (child == nullptr)
            continue;
        bool alreadyChild = false;
        for (int32_t j = 0; j < target.GetChildCount() && !alreadyChild; ++j)
            alreadyChild = target.m_Children[j].RefersTo(child);
        if (alreadyChild)
            continue;
        child->m_Father.SetObject(&target);
        target.m_Children.PushBack(ImmediateObjectRef<Transform>::FromObject(child));
    }
    source.m_Children.ResizeDown(0);

    if (copyLocalValues)
    {
        // A RectTransform target would also take the position as its anchored position; that class belongs to
        // the canvas layer.
        target.m_LocalPosition = source.m_LocalPosition;
        target.m_LocalRotation = source.m_LocalRotation;
        target.m_LocalScale = source.m_LocalScale;
        target.m_LocalMatrixValid = 0;
        target.m_PendingChangeMask |= kPositionChanged | kRotationChanged | kScaleChanged;
        target.UpdateScaleKind();
    }
}
