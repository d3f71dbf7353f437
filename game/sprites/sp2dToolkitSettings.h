// sp2dToolkitSettings: the sprite toolkit's shared settings asset: the asset platforms (texture scales that collections
// and fonts may carry variants for), the index of resources loadable by key, and the current asset platform that picks
// the variant a stub resolves to.
#pragma once

#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

// One asset platform: its name and its texture scale against the base.
struct sp2dPlatformEntry : ravlex::Object {
    sp2dPlatformEntry();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dPlatformEntry, ravlex::Object)

    ravlex::String* name = nullptr;
    float scale = 1;

    // A new entry: the defaults first, then the two values.
    static sp2dPlatformEntry* Make(ravlex::String* platformName, float platformScale);
};

// One resource loadable by key: the key a variant is asked for under and the holder that stores it.
struct sp2dResourceIndexEntry : ravlex::Object {
    sp2dResourceIndexEntry();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dResourceIndexEntry, ravlex::Object)

    ravlex::String* entryName = nullptr; // the indexed asset's name; read by nothing at run time
    ravlex::String* assetKey = nullptr;
    ravlex::String* resourceName = nullptr; // the holder's name under the holders' path prefix
};

// An asset stored in the resources for loading by key: the holder hands out heldObject.
struct sp2dResourceHolder : TavixEngine::ScriptableObject {
    sp2dResourceHolder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dResourceHolder, TavixEngine::ScriptableObject)

    TavixEngine::Object* heldObject = nullptr;
};

struct sp2dToolkitSettings : TavixEngine::ScriptableObject {
    // The defaults: the three platforms at scales 1, 2 and 4, an empty index.
    sp2dToolkitSettings();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dToolkitSettings, TavixEngine::ScriptableObject)

    ravlex::ArrayOf<sp2dPlatformEntry*>* platforms = nullptr;
    ravlex::ArrayOf<sp2dResourceIndexEntry*>* resourceIndex = nullptr;

    // Class-wide: the settings in use, and the current asset platform's name (empty until the game sets it).
    static sp2dToolkitSettings* s_instance;
    static ravlex::String* s_currentPlatform;

    // The settings in use: the stored settings resource, or new defaults when the resources hold none; kept across
    // level loads.
    static sp2dToolkitSettings* Instance();
    // The same without making defaults: null while no settings exist.
    static sp2dToolkitSettings* InstanceIfPresent();
    static ravlex::String* CurrentPlatform();
    static void ChangeCurrentPlatform(ravlex::String* name);
    static sp2dPlatformEntry* FindPlatform(ravlex::String* name);
    // The object the index lists under the key, as the type (a System.Type); null when no entry has the key, its holder
    // is missing or destroyed, or the object is of another type.
    static TavixEngine::Object* LoadByAssetKey(ravlex::String* key, ravlex::Object* type);
    // The object of the holder named by the key under the holders' prefix, as the type; null as above.
    static TavixEngine::Object* LoadByGuid(ravlex::String* guid, ravlex::Object* type);
    TavixEngine::Object* LoadByGuidShared(ravlex::String* guid, ravlex::Object* type);
    // The index's own look-up by key for the type, on the settings in use.
    static TavixEngine::Object* ForwardToIndex(ravlex::String* key, ravlex::Object* type);
    TavixEngine::Object* LoadIndexed(ravlex::String* key, ravlex::Object* type);

    template <class T>
    static T* LoadByAssetKeyAs(ravlex::String* key)
    {
        return static_cast<T*>(LoadByAssetKey(key, ravlex::ClassGetTypeObject(ravlex::ClassOf<T>())));
    }
};

// The key a stub resolves under the current platform: the key beside the first name equal to it, or the first key when
// no name matches or that key is empty. An empty key list raises the index error.
ravlex::String* VariantKeyFor(ravlex::ArrayOf<ravlex::String*>* names, ravlex::ArrayOf<ravlex::String*>* keys);

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dPlatformEntry)
RAVLEX_DECLARE_CLASS(game::sp2dResourceIndexEntry)
RAVLEX_DECLARE_CLASS(game::sp2dResourceHolder)
RAVLEX_DECLARE_CLASS(game::sp2dToolkitSettings)
