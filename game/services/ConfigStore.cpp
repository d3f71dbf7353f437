// ConfigStore: the downloaded copy first, then the built-in asset, for a document's text.
#include "game/services/ConfigStore.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/Application.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"

namespace game {

bool IsPlainDocumentName(const ravlex::String* name)
{
    if (name == nullptr || name->Length() == 0)
        return false;
    const std::u16string_view chars = name->View();
    if (chars == u"." || chars == u"..")
        return false;
    return chars.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

TavixEngine::Object* ConfigStore::LoadResource(ravlex::String* name)
{
    ravlex::String* path = name;
    if (resourceFolder != nullptr && resourceFolder->Length() > 0)
        path = ravlex::StringConcat({resourceFolder, ravlex::StringNew(names::kPathSeparator), name});
    TavixEngine::Object* loaded = TavixEngine::Resources::LoadAnyType(path);
    if (!TavixEngine::Alive(loaded))
        loaded = TavixEngine::Resources::LoadAnyType(name);
    return TavixEngine::Alive(loaded) ? loaded : nullptr;
}

ravlex::String* ConfigStore::GetText(ravlex::String* name)
{
    // The name becomes part of a file path: one that names a folder step would read outside the data folder, so
    // such a name only has the built-in asset.
    if (IsPlainDocumentName(name))
    {
        ravlex::String* path =
            ravlex::StringConcat({TavixEngine::Application::get_persistentDataPath(),
                                  ravlex::StringNew(names::kConfigFilePrefix), name,
                                  ravlex::StringNew(names::kConfigFileSuffix)});
        if (ravlex::File::Exists(path))
        {
            ravlex::String* text = ravlex::File::ReadAllText(path);
            if (text != nullptr && text->Length() > 0)
                return text;
        }
    }
    auto* asset = static_cast<TavixEngine::TextAsset*>(
        ravlex::IsInstance(LoadResource(name), ravlex::ClassOf<TavixEngine::TextAsset>()));
    return ravlex::NullCheck(asset)->get_text();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ConfigStore, "Assembly-CSharp.dll", "TavixGame", "ConfigStore")
{
    RAVLEX_FIELDS(resourceFolder);
    RAVLEX_METHODS(GetResourceFolder, SetResourceFolder, LoadResource, GetText);
}
