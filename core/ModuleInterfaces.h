// ModuleInterfaces: the process-wide registry of optional modules' interface objects.
#pragma once

// Each pointer is null until its module installs its object; the registry owns none of them.
// Setters run on the main thread at initialisation and shutdown, while no other thread reads.

class IPhysics;
class IRaycast;
class ITerrainManager;
class IAudio;
class IPhysics2D;
class IAnimation;
class IAnimationStateNetworkProvider;

IPhysics* GetPhysicsInterface();
void SetPhysicsInterface(IPhysics* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);
ITerrainManager* GetTerrainManagerInterface();
void SetTerrainManagerInterface(ITerrainManager* module);
IAudio* GetAudioInterface();
void SetAudioInterface(IAudio* module);
IPhysics2D* GetPhysics2DInterface();
void SetPhysics2DInterface(IPhysics2D* module);
IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* module);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProviderInterface();
void SetAnimationStateNetworkProviderInterface(IAnimationStateNetworkProvider* module);
