// Fuzz target: the nested scene form over outside JSON: the expansion (with every fault located) and the nesting
// of a dump, which must take any document without going wrong; an expansion that succeeds leaves a plain form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "object/ClassIDs.h"
#include "object/ClassRegistry.h"
#include "persistence/NestedSceneDump.h"
#include "persistence/NestedSceneForm.h"
#include "serialize/JSONValue.h"

namespace
{
int FuzzSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// The classes the form tells apart by name: game objects, components, transforms and an asset.
bool FuzzSetUpOnce()
{
    SetConsolePrintHook(&FuzzSilentConsole);
    RunRegisteredInitializers();
    ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::EditorExtension, ClassIDs::Object, "EditorExtension", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::GameObject, ClassIDs::EditorExtension, "GameObject", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::Component, ClassIDs::EditorExtension, "Component", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::Transform, ClassIDs::Component, "Transform", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::Behaviour, ClassIDs::Component, "Behaviour", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::MonoBehaviour, ClassIDs::Behaviour, "MonoBehaviour", 0, nullptr, true);
    ClassRegistry::AddClass(ClassIDs::Material, ClassIDs::EditorExtension, "Material", 0, nullptr, true);
    InitializeClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzSetUpOnce();
    (void)ready;
    JSONValue document;
    std::string error;
    if (!ParseJSON(std::string_view(reinterpret_cast<const char*>(data), size), document, error))
        return 0;
    const JSONValue nested = NestDumpedScene(document);
    NestedSceneForm form;
    JSONValue expanded = document;
    if (!form.Expand(expanded, error))
    {
        if (error.empty())
            std::abort();
        form.Locate(error);
    }
    else if (expanded.IsObject() && document.Find("gameObjects") != nullptr)
    {
        const JSONValue* objects = expanded.Find("objects");
        if (expanded.Find("gameObjects") != nullptr || objects == nullptr || !objects->IsArray())
            std::abort();
    }
    form.Locate("objects[0] objects[18446744073709551615] objects[");
    JSONValue again = nested;
    NestedSceneForm dumped;
    dumped.Expand(again, error);
    return 0;
}
