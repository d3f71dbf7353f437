// sp2dToolkitSettings: the toolkit's asset platforms, its resource index and the loads by key.
#include "game/sprites/sp2dToolkitSettings.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Resources.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"

namespace game {

// Keeps one settings object for the whole program and turns keys into assets through it. A load by
// key gets the settings from Instance, finds the holder's name in LoadIndexed, and passes it to
// LoadByGuidShared, which loads the holder and checks the type of the object inside. A load by
// guid skips the index. The current platform's name is kept apart from the settings object, and
// VariantKeyFor compares it with a list of names to choose a key.
sp2dToolkitSettings* sp2dToolkitSettings::s_instance = nullptr;
// Null until CurrentPlatform first fills it, so readers should go through that method.
ravlex::String* sp2dToolkitSettings::s_currentPlatform = nullptr;

namespace {

ravlex::String* EmptyText()
{
    return ravlex::StringNew("");
}

bool IsEmptyText(ravlex::String* text)
{
    // Null gives false here, and VariantKeyFor relies on that to tell a null key from an empty
    // one.
    return text != nullptr && text->Length() == 0;
}

// The object as the class the type object stands for; null for another class or no class.
TavixEngine::Object* AsTypeOf(TavixEngine::Object* object, ravlex::Object* type)
{
    ravlex::Class* wanted = ravlex::ClassFromSystemType(type);
    // Both a type object without a class and a dead object end here, before the class test.
    if (wanted == nullptr || !TavixEngine::Alive(object))
        return nullptr;
    return static_cast<TavixEngine::Object*>(ravlex::IsInstance(object, wanted));
}

} // namespace

sp2dPlatformEntry::sp2dPlatformEntry()
{
    name = EmptyText();
}

sp2dPlatformEntry* sp2dPlatformEntry::Make(ravlex::String* platformName, float platformScale)
{
    auto* entry = ravlex::New<sp2dPlatformEntry>();
    entry->name = platformName;
    entry->scale = platformScale;
    return entry;
}

sp2dResourceIndexEntry::sp2dResourceIndexEntry()
{
    entryName = EmptyText();
    assetKey = EmptyText();
    resourceName = EmptyText();
}

sp2dToolkitSettings::sp2dToolkitSettings()
{
    // The length and the three stores below belong together: a slot left null would make
    // FindPlatform raise.
    platforms = ravlex::NewArray<sp2dPlatformEntry*>(3);
    platforms->Elements()[0] = sp2dPlatformEntry::Make(ravlex::StringNew(names::FirstPlatformName), 1);
    platforms->Elements()[1] = sp2dPlatformEntry::Make(ravlex::StringNew(names::SecondPlatformName), 2);
    platforms->Elements()[2] = sp2dPlatformEntry::Make(ravlex::StringNew(names::ThirdPlatformName), 4);
    // With an array of length zero, LoadIndexed runs its loop no times and returns null.
    resourceIndex = ravlex::NewArray<sp2dResourceIndexEntry*>(0);
}

sp2dToolkitSettings* sp2dToolkitSettings::InstanceIfPresent()
{
    // A failed load is not remembered, so each call tries the resources again until settings
    // exist. Defaults made by Instance are found here too, since both methods share s_instance.
    if (!TavixEngine::Alive(s_instance))
    {
        // The load is type-checked: a resource of that name and another class is not the settings.
        s_instance = AsClass<sp2dToolkitSettings>(TavixEngine::Resources::Load(
            ravlex::StringNew(names::ToolkitSettingsResourceName), TypeOf<sp2dToolkitSettings>()));
    }
    // A dead object is turned into a plain null for the caller.
    return TavixEngine::Alive(s_instance) ? s_instance : nullptr;
}

sp2dToolkitSettings* sp2dToolkitSettings::Instance()
{
    if (!TavixEngine::Alive(s_instance))
    {
        // InstanceIfPresent stores what it finds in s_instance itself, so only the failure case
        // needs an assignment here.
        if (!TavixEngine::Alive(InstanceIfPresent()))
            s_instance = AsClass<sp2dToolkitSettings>(
                TavixEngine::ScriptableObject::CreateInstanceFromType(TypeOf<sp2dToolkitSettings>()));
        TavixEngine::Object::DontDestroyOnLoad(s_instance);
    }
    return s_instance;
}

ravlex::String* sp2dToolkitSettings::CurrentPlatform()
{
    if (s_currentPlatform == nullptr)
        s_currentPlatform = EmptyText();
    return s_currentPlatform;
}

void sp2dToolkitSettings::ChangeCurrentPlatform(ravlex::String* name)
{
    // The names are compared by content, and an equal one leaves the stored string in place.
    // Nothing is reloaded on a change: only later calls of VariantKeyFor see the new name. After a
    // null is stored, CurrentPlatform goes back to its starting text.
    if (!ravlex::StringEquals(CurrentPlatform(), name))
        s_currentPlatform = name;
}

sp2dPlatformEntry* sp2dToolkitSettings::FindPlatform(ravlex::String* name)
{
    // Looking up a platform does not create default settings as a side effect. The result is null
    // both without settings and without a match, and the first of two equal names wins.
    sp2dToolkitSettings* settings = InstanceIfPresent();
    if (!TavixEngine::Alive(settings))
        return nullptr;
    for (sp2dPlatformEntry* entry : *ravlex::NullCheck(settings->platforms))
        if (ravlex::StringEquals(ravlex::NullCheck(entry)->name, name))
            return entry;
    return nullptr;
}

TavixEngine::Object* sp2dToolkitSettings::LoadByAssetKey(ravlex::String* key, ravlex::Object* type)
{
    // The first load may create the default settings, whose index has no entries, so the result is
    // then null.
    return Instance()->LoadIndexed(key, type);
}

TavixEngine::Object* sp2dToolkitSettings::LoadIndexed(ravlex::String* key, ravlex::Object* type)
{
    if (resourceIndex == nullptr)
        return nullptr;
    // Null entries are skipped here, while FindPlatform raises on them. The first entry with the
    // key decides: if entries 1 and 4 share it and the holder of entry 1 is missing, the result is
    // null and entry 4 is not tried.
    for (sp2dResourceIndexEntry* entry : *resourceIndex)
        if (entry != nullptr && ravlex::StringEquals(entry->assetKey, key))
            return LoadByGuidShared(entry->resourceName, type);
    return nullptr;
}

TavixEngine::Object* sp2dToolkitSettings::LoadByGuid(ravlex::String* guid, ravlex::Object* type)
{
    return Instance()->LoadByGuidShared(guid, type);
}

TavixEngine::Object* sp2dToolkitSettings::LoadByGuidShared(ravlex::String* guid, ravlex::Object* type)
{
    // The two parts are joined without a separator, so any separator has to be part of the prefix.
    ravlex::String* path = ravlex::StringConcat(ravlex::StringNew(names::ResourcePathPrefix), guid);
    // The resource is a holder around the asset, so there are two checks: this one for the
    // holder's class, and AsTypeOf for the class the caller asked for.
    auto* holder = AsClass<sp2dResourceHolder>(TavixEngine::Resources::Load(path, TypeOf<sp2dResourceHolder>()));
    if (!TavixEngine::Alive(holder))
        return nullptr;
    return AsTypeOf(holder->heldObject, type);
}

TavixEngine::Object* sp2dToolkitSettings::ForwardToIndex(ravlex::String* key, ravlex::Object* type)
{
    // The same search as LoadByAssetKey, except that missing settings raise before the call.
    return ravlex::NullCheck(Instance())->LoadIndexed(key, type);
}

ravlex::String* VariantKeyFor(ravlex::ArrayOf<ravlex::String*>* names, ravlex::ArrayOf<ravlex::String*>* keys)
{
    ravlex::String* current = sp2dToolkitSettings::CurrentPlatform();
    ravlex::String* key = EmptyText();
    // A null key list raises even when names is null and no comparison takes place.
    ravlex::NullCheck(keys);
    if (names != nullptr)
    {
        // The two arrays are read in parallel. With names {"a", "b"} and keys {"k1", "k2"}, the
        // platform "b" gives "k2", and the platform "c" matches nothing and falls back to "k1".
        // The search stops at the first match, even if the key beside it is empty.
        for (int32_t i = 0; i < names->Length(); ++i)
        {
            if (ravlex::StringEquals(names->Elements()[i], current))
            {
                key = (*keys)[i];
                break;
            }
        }
    }
    // A null key is not empty: it is loaded as it is and finds nothing.
    if (IsEmptyText(key))
        key = (*keys)[0];
    return key;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dPlatformEntry, "Assembly-CSharp.dll", "Game", "sp2dPlatformEntry")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(name, scale);
    RAVLEX_METHODS(Make);
}

RAVLEX_DEFINE_CLASS(game::sp2dResourceIndexEntry, "Assembly-CSharp.dll", "Game", "sp2dResourceIndexEntry")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(entryName, assetKey, resourceName);
}

RAVLEX_DEFINE_CLASS(game::sp2dResourceHolder, "Assembly-CSharp.dll", "Game", "sp2dResourceHolder")
{
    b.Parent<TavixEngine::ScriptableObject>();
    RAVLEX_FIELDS(heldObject);
}

RAVLEX_DEFINE_CLASS(game::sp2dToolkitSettings, "Assembly-CSharp.dll", "Game", "sp2dToolkitSettings")
{
    b.Parent<TavixEngine::ScriptableObject>();
    RAVLEX_FIELDS(platforms, resourceIndex);
    // The two static fields are registered under names without the C++ prefix, so a look-up by
    // name has to use these strings.
    b.StaticField("instance", &game::sp2dToolkitSettings::s_instance);
    b.StaticField("currentPlatform", &game::sp2dToolkitSettings::s_currentPlatform);
    RAVLEX_METHODS(Instance, InstanceIfPresent, CurrentPlatform, ChangeCurrentPlatform, FindPlatform, LoadByAssetKey,
                   LoadByGuid, LoadByGuidShared, ForwardToIndex, LoadIndexed);
}
