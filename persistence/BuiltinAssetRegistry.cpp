// BuiltinAssetRegistry: the engine's own assets (internal shaders, the default font, primitive meshes, the GUI
// skin) found by class and name in the built-in resource file.
#include "persistence/BuiltinAssetRegistry.h"

#include <algorithm>
#include <cstring>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "object/ClassRegistry.h"
#include "object/PPtr.h"
#include "persistence/PersistentManager.h"

namespace
{
// Turns fixed tables of names, class names and local IDs into one sorted list that is searched by
// name and class. The registry object is created and destroyed through the init and cleanup
// registrar, but its list stays empty until InitializeBuiltinResources runs. That step gives each
// entry an instance ID, and the object behind it is resolved only when Find asks for it. Find
// relies on the list being sorted with the same comparison it searches with.
struct BuiltinAssetRow
{
    // Must match the object's ID in the resource file, since the instance ID is made from it.
    int32_t localID;
    const char* name;
    // Turned into a class ID by the class registry when the row is registered.
    const char* className;
};

// One name may serve several classes: "Arial.ttf" is the font, its material and its glyph texture.
constexpr BuiltinAssetRow kBuiltinAssetRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {10755, "Sprites-Premultiplied.shader", "Shader"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
};

// The skin's images, local IDs 11001 onwards in this order.
constexpr const char* kBuiltinSkinImages[] = {
    "GameSkin/box.png",
    "GameSkin/button active.png",
    "GameSkin/button hover.png",
    "GameSkin/button on hover.png",
    "GameSkin/button on.png",
    "GameSkin/button.png",
    "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png",
    "GameSkin/horizontalslider.png",
    "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png",
    "GameSkin/slidert humb hover.png",
    "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png",
    "GameSkin/toggle on hover.png",
    "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png",
    "GameSkin/toggle.png",
    "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png",
    "GameSkin/verticalslider.png",
    "GameSkin/window on.png",
    "GameSkin/window.png",
    "GameSkin/textfield.png",
    "GameSkin/textfield on.png",
    "GameSkin/textfield hover.png",
};
// Image i gets 11001 + i, so the 26 images take 11001 to 11026. Inserting or reordering a name
// shifts the IDs of the images after it.
constexpr int32_t kBuiltinFirstSkinImageID = 11001;

// Scripts carry explicit IDs, as they do not continue the run of the images.
constexpr BuiltinAssetRow kBuiltinScriptRows[] = {
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// Orders by name first and uses the class ID only to break ties, so the three "Arial.ttf" entries
// lie side by side and stay distinct.
bool BuiltinEntryLess(const BuiltinAssetEntry& a, const BuiltinAssetEntry& b)
{
    const int byName = strcmp(a.name, b.name);
    return byName != 0 ? byName < 0 : a.classID < b.classID;
}

BuiltinAssetRegistry* gBuiltinAssetRegistry = nullptr;

void BuiltinRegistryCreate()
{
    // A repeated call keeps the existing registry and its entries.
    if (gBuiltinAssetRegistry == nullptr)
        gBuiltinAssetRegistry = TAVIX_NEW(BuiltinAssetRegistry, kMemResource)();
}

void BuiltinRegistryDestroy()
{
    TAVIX_DELETE(gBuiltinAssetRegistry, kMemResource);
    // Lets GetBuiltinAssetRegistry answer null after shutdown, and lets a later create run again.
    gBuiltinAssetRegistry = nullptr;
}

// Constructing this static object hands over both functions, so no other code has to call them by
// name.
InitCleanupRegistrar gBuiltinRegistryRegistrar(BuiltinRegistryCreate, BuiltinRegistryDestroy, 0);

InstanceID BuiltinPersistentInstanceID(const std::string& path, int32_t localID)
{
    // The global persistent manager must exist by now, as it is used without a check.
    return PersistentManager::GetGlobal()->InstanceIDFromPathAndLocalID(path, localID);
}
} // namespace

// The entry keeps the name pointer and not a copy, so the text must outlive the registry; the
// string literals of the tables do.
void BuiltinAssetRegistry::Register(const char* name, const char* className, int32_t localID,
                                    BuiltinInstanceIDSource instanceIDSource)
{
    BuiltinAssetEntry entry;
    entry.name = name;
    // The class must already be registered under this name, so class registration has to come
    // before Initialize.
    entry.classID = ClassRegistry::FindClassIDByName(className);
    entry.localID = localID;
    entry.instanceID = instanceIDSource(m_ResourceFile, localID);
    m_Entries.push_back(entry);
}

void BuiltinAssetRegistry::Initialize(BuiltinInstanceIDSource instanceIDSource)
{
    // Set before the first Register call, which passes this path to the instance ID source.
    m_ResourceFile = kBuiltinResourcePath;
    // Makes a second Initialize replace the entries instead of doubling them.
    m_Entries.clear();
    for (const BuiltinAssetRow& row : kBuiltinAssetRows)
        Register(row.name, row.className, row.localID, instanceIDSource);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBuiltinSkinImages)); ++i)
        Register(kBuiltinSkinImages[i], "Texture2D", kBuiltinFirstSkinImageID + i, instanceIDSource);
    for (const BuiltinAssetRow& row : kBuiltinScriptRows)
        Register(row.name, row.className, row.localID, instanceIDSource);
    // Needed by the binary search in Find; the rows above are not in name order.
    std::sort(m_Entries.begin(), m_Entries.end(), BuiltinEntryLess);
}

Object* BuiltinAssetRegistry::Find(int32_t classID, const char* name) const
{
    // Only the name and class ID are filled in, because the comparison reads nothing else.
    BuiltinAssetEntry probe;
    probe.name = name;
    probe.classID = classID;
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), probe, BuiltinEntryLess);
    // lower_bound gives the first entry not below the probe, which may be a neighbour: asking for
    // "Arial.ttf" with an unlisted class can land on another "Arial.ttf" entry or on the next
    // name. Both parts of the key are therefore compared again.
    if (found == m_Entries.end() || found->classID != classID || strcmp(found->name, name) != 0)
        return nullptr;
    Object* object = ResolveObjectRef(found->instanceID);
    // The listed class had to match exactly, but the loaded object may also be of a class derived
    // from it.
    if (object != nullptr && IsDerivedFrom(object->GetCachedClassID(), classID))
        return object;
    const std::string message = std::string("The resource ") + name + " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    return nullptr;
}

BuiltinAssetRegistry* GetBuiltinAssetRegistry()
{
    return gBuiltinAssetRegistry;
}

void InitializeBuiltinResources()
{
    // Runs after the registrar has created the registry and before the first Find that is expected
    // to succeed.
    GetBuiltinAssetRegistry()->Initialize(&BuiltinPersistentInstanceID);
}
