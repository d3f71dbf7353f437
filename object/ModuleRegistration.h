// ModuleRegistration: the table through which the optional modules hand over their class and script-binding
// registration, so the engine core never names their classes.
#pragma once

#include <cstdint>

using ModuleCallback = void (*)();

// The optional modules in their registration order.
enum EngineModule : int32_t
{
    kNavigationModule = 0,
    kAnimationModule,
    kPhysicsModule,
    kTerrainModule,
    kPhysics2DModule,
    kAudioModule,
    kCanvasUIModule,
    kEngineModuleCount,
};

// Each module's registrar calls this once; null callbacks are allowed and skipped by the walks. Room for 10.
void RegisterModuleCallbacks(ModuleCallback registerClasses, ModuleCallback registerScriptBindings);

// A module that is built hands over its registrar (which calls RegisterModuleCallbacks) before start-up.
void SetModuleRegistrar(EngineModule module, ModuleCallback registrar);
// Calls the handed-over registrars in module order; modules not built are skipped.
void RegisterAllModules();

// Every entry's class registration in table order, filling the table first when it is empty. The last step of
// RegisterAllClassCallbacks.
void RegisterModuleClasses();
// The same walk over the script-binding registrations. An entry registered after it has its script bindings
// registered at once (the script runtime starts before the player hands over the module registrars).
void RegisterModuleScriptBindings();

int32_t GetModuleCount();
// Empties the table and forgets the registrars (engine shutdown, tests).
void ResetModuleRegistration();
