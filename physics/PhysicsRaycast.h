// PhysicsRaycast: the scene ray casts other modules reach through IRaycast, installed while the physics manager's
// class is initialised.
#pragma once

// Creates the scene ray-cast object and installs it in the module registry; Remove takes it out and deletes it.
void InstallSceneRaycast();
void RemoveSceneRaycast();
