// ModuleRegistration: the table through which the optional modules hand over their class and script-binding
// registration, so the engine core never names their classes.
#include "object/ModuleRegistration.h"

namespace {
constexpr int32_t kModuleTableCapacity = 10;

struct ModuleTableEntry
{
    ModuleCallback registerClasses;
    ModuleCallback registerScriptBindings;
};

int32_t gModuleCount = 0;
ModuleTableEntry gModuleTable[kModuleTableCapacity];
ModuleCallback gModuleRegistrars[kEngineModuleCount];
// The script runtime starts (and walks the bindings) before the player hands over the module registrars, so an
// entry that joins after that walk registers its bindings as it joins.
bool gScriptBindingsWalked = false;

// The count is re-read after each call: a callback may register further entries.
template <ModuleCallback ModuleTableEntry::*Member>
void ModuleTableWalk()
{
    if (gModuleCount == 0)
        RegisterAllModules();
    for (int32_t index = 0; index < gModuleCount; ++index)
    {
        ModuleCallback callback = gModuleTable[index].*Member;
        if (callback != nullptr)
            callback();
    }
}
} // namespace

void RegisterModuleCallbacks(ModuleCallback registerClasses, ModuleCallback registerScriptBindings)
{
    // More modules than the table holds are outside the design; the extra entry is dropped, not written past the end.
    if (gModuleCount >= kModuleTableCapacity)
        return;
    gModuleTable[gModuleCount] = ModuleTableEntry{registerClasses, registerScriptBindings};
    ++gModuleCount;
    if (gScriptBindingsWalked && registerScriptBindings != nullptr)
        registerScriptBindings();
}

void SetModuleRegistrar(EngineModule module, ModuleCallback registrar)
{
    if (module >= 0 && module < kEngineModuleCount)
        gModuleRegistrars[module] = registrar;
}

void RegisterAllModules()
{
    for (ModuleCallback registrar : gModuleRegistrars)
        if (registrar != nullptr)
            registrar();
}

void RegisterModuleClasses()
{
    ModuleTableWalk<&ModuleTableEntry::registerClasses>();
}

void RegisterModuleScriptBindings()
{
    ModuleTableWalk<&ModuleTableEntry::registerScriptBindings>();
    gScriptBindingsWalked = true;
}

int32_t GetModuleCount()
{
    return gModuleCount;
}

void ResetModuleRegistration()
{
    gModuleCount = 0;
    gScriptBindingsWalked = false;
    for (ModuleTableEntry& entry : gModuleTable)
        entry = ModuleTableEntry{};
    for (ModuleCallback& registrar : gModuleRegistrars)
        registrar = nullptr;
}
