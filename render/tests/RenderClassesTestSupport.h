// RenderClassesTestSupport: the object system with the render classes, text assets, shaders and materials, brought
// up and taken down as the player does.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "render/RenderClasses.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

// `extraClasses` hands over further classes' callbacks before the registry takes them in.
inline void StartRenderClassesWithMaterials(void (*extraClasses)() = nullptr)
{
    InitializeObjectSystem();
    RecordMainThread();
    HandOverRenderClassCallbacks();
    if (extraClasses != nullptr)
        extraClasses();
    SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
    CreateMessageHandlerTable();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    BuildMessageHandlerTable();
}

// Every live object goes, looked up again by instance ID (a renderer or text mesh takes its hidden mesh with it),
// then the classes and the object system.
inline void StopRenderClassesWithMaterials()
{
    std::vector<Object*> live;
    FindObjectsOfClass(ClassIDs::Object, &live, true);
    std::vector<InstanceID> ids;
    for (Object* object : live)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        DeleteObjectNow(FindLoadedObject(id));
    CleanupClasses();
    DestroyMessageHandlerTable();
    CleanupObjectSystem();
    for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::Material})
        SetCoreClassCallbacks(classID, {});
}
