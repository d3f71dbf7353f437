// ModuleInterfaces: the process-wide registry of optional modules' interface objects.
#include "core/ModuleInterfaces.h"

namespace
{
// All seven pointers are constant-initialised, so they are null before any static object's
// constructor runs, and a getter called that early answers null rather than an indeterminate
// value.
IPhysics* s_PhysicsInterface = nullptr;
IRaycast* s_RaycastInterface = nullptr;
ITerrainManager* s_TerrainManagerInterface = nullptr;
IAudio* s_AudioInterface = nullptr;
IPhysics2D* s_Physics2DInterface = nullptr;
IAnimation* s_AnimationInterface = nullptr;
IAnimationStateNetworkProvider* s_AnimationStateNetworkProviderInterface = nullptr;
}

IPhysics* GetPhysicsInterface()
{
    return s_PhysicsInterface;
}

// Overwrites the address alone: an object installed earlier is neither destroyed nor told, so its
// owner must still hold it. Passing null puts the getter back to its answer before installation.
void SetPhysicsInterface(IPhysics* module)
{
    s_PhysicsInterface = module;
}

IRaycast* GetRaycastInterface()
{
    return s_RaycastInterface;
}

void SetRaycastInterface(IRaycast* module)
{
    s_RaycastInterface = module;
}

ITerrainManager* GetTerrainManagerInterface()
{
    return s_TerrainManagerInterface;
}

void SetTerrainManagerInterface(ITerrainManager* module)
{
    s_TerrainManagerInterface = module;
}

IAudio* GetAudioInterface()
{
    return s_AudioInterface;
}

void SetAudioInterface(IAudio* module)
{
    s_AudioInterface = module;
}

IPhysics2D* GetPhysics2DInterface()
{
    return s_Physics2DInterface;
}

void SetPhysics2DInterface(IPhysics2D* module)
{
    s_Physics2DInterface = module;
}

IAnimation* GetAnimationInterface()
{
    return s_AnimationInterface;
}

void SetAnimationInterface(IAnimation* module)
{
    s_AnimationInterface = module;
}

IAnimationStateNetworkProvider* GetAnimationStateNetworkProviderInterface()
{
    return s_AnimationStateNetworkProviderInterface;
}

// This slot is independent of s_AnimationInterface; setting or clearing one leaves the other as it
// was.
void SetAnimationStateNetworkProviderInterface(IAnimationStateNetworkProvider* module)
{
    s_AnimationStateNetworkProviderInterface = module;
}
