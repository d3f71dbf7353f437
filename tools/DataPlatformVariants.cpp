// DataPlatformVariants: a stub's variants, holders and index entries, with keys that depend only on the stub's name
// and the platform's, so two builds give the same bytes.
#include "tools/DataPlatformVariants.h"

#include "core/FormatString.h"
#include "game/names/SpriteNames.h"
#include "persistence/NestedSceneForm.h"
#include "serialize/JSONValue.h"
#include "tools/DataTool.h"
#include "tools/DataTexture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char kVariantsMember[] = "platformVariants";
constexpr const char kVariantHoldersMember[] = "variantHolders";
constexpr size_t kMostVariantPlatforms = 16;

struct Platform
{
    std::string name;
    float scale = 1;
};

struct VariantForm
{
    size_t objectIndex = 0;
    std::string where;
    std::string stubID;
    std::string name;
    std::string settingsID;
    std::string holderScriptID;
    std::vector<std::string> platforms;
    const char* formKey = nullptr;   // "spriteCollection" or "toolkitFont"
    JSONValue form;
    JSONValue images;                // collections: platform -> {sprite name: image path}
};

uint64_t Fnv1a(const std::string& text, uint64_t seed)
{
    uint64_t hash = seed;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// A GUID-shaped text of the stub's and the platform's names.
std::string VariantKey(const std::string& stubName, const std::string& platform)
{
    const std::string text = stubName + "\n" + platform;
    const uint64_t high = Fnv1a(text, 14695981039346656037ull), low = Fnv1a(text, 0x84222325cbf29ce4ull);
    return FormatString("%08llx-%04llx-%04llx-%04llx-%012llx", (unsigned long long)(high >> 32),
                        (unsigned long long)((high >> 16) & 0xffff), (unsigned long long)(high & 0xffff),
                        (unsigned long long)(low >> 48), (unsigned long long)(low & 0xffffffffffffull));
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

JSONValue* Objects(JSONValue& document)
{
    const int64_t at = document.IsObject() ? document.FindIndex("objects") : -1;
    return at >= 0 && document[size_t(at)].IsArray() ? &document[size_t(at)] : nullptr;
}

const JSONValue* ObjectByID(const JSONValue& objects, const std::string& id, size_t* outIndex = nullptr)
{
    for (size_t i = 0; i < objects.Size(); ++i)
        if (const JSONValue* value = objects[i].IsObject() ? objects[i].Find("id") : nullptr;
            value != nullptr && value->IsString() && value->GetText() == id)
        {
            if (outIndex != nullptr)
                *outIndex = i;
            return &objects[i];
        }
    return nullptr;
}


bool ReadForm(size_t index, const JSONValue& object, const JSONValue& member, VariantForm& form,
              std::string& outError)
{
    form.objectIndex = index;
    form.where = FormatString("objects[%zu]: \"%s\"", index, kVariantsMember);
    const JSONValue* platforms = member.IsObject() ? member.Find("platforms") : nullptr;
    if (!member.IsObject() || !ReadNonEmptyJSONText(object, "id", form.stubID) || !ReadNonEmptyJSONText(member, "name", form.name) ||
        !ReadNonEmptyJSONText(member, "settings", form.settingsID) || !ReadNonEmptyJSONText(member, "holderScript", form.holderScriptID) ||
        platforms == nullptr || !platforms->IsArray() || platforms->Size() == 0 ||
        platforms->Size() > kMostVariantPlatforms)
    {
        outError = form.where + " needs the stub's \"id\", a \"name\", the ids of the \"settings\" and the "
                                "\"holderScript\", and 1 to 16 \"platforms\"";
        return false;
    }
    for (size_t i = 0; i < platforms->Size(); ++i)
    {
        const JSONValue& name = (*platforms)[i];
        if (!name.IsString() || name.GetText().empty() ||
            std::find(form.platforms.begin(), form.platforms.end(), name.GetText()) != form.platforms.end())
        {
            outError = FormatString("%s.platforms[%zu] must be a platform's name, each once", form.where.c_str(), i);
            return false;
        }
        form.platforms.push_back(name.GetText());
    }
    const JSONValue* collection = member.Find("spriteCollection");
    const JSONValue* font = member.Find("toolkitFont");
    if ((collection == nullptr) == (font == nullptr) || !(collection != nullptr ? collection : font)->IsObject())
    {
        outError = form.where + " needs one \"spriteCollection\" or \"toolkitFont\" form for its variants";
        return false;
    }
    form.formKey = collection != nullptr ? "spriteCollection" : "toolkitFont";
    form.form = collection != nullptr ? *collection : *font;
    if (const JSONValue* images = member.Find("images"))
    {
        if (font != nullptr || !images->IsObject())
        {
            outError = form.where + ".images belongs to a collection: {PLATFORM: {SPRITE: PATH, ...}, ...}";
            return false;
        }
        form.images = *images;
    }
    return true;
}

bool ReadForms(JSONValue& document, bool take, std::vector<VariantForm>& outForms, std::string& outError)
{
    JSONValue* objects = Objects(document);
    if (objects == nullptr)
        return true;
    for (size_t i = 0; i < objects->Size(); ++i)
    {
        JSONValue& object = (*objects)[i];
        const JSONValue* member = object.IsObject() ? object.Find(kVariantsMember) : nullptr;
        if (member == nullptr)
            continue;
        const JSONValue* described = object.Find("class");
        if (described == nullptr || !described->IsString() || described->GetText() != "MonoBehaviour")
        {
            outError = FormatString("objects[%zu]: \"%s\" belongs on a MonoBehaviour", i, kVariantsMember);
            return false;
        }
        VariantForm form;
        if (!ReadForm(i, object, *member, form, outError))
            return false;
        outForms.push_back(std::move(form));
        if (take)
            RemoveJSONMember(object, kVariantsMember);
    }
    return true;
}

// The holders' path IDs follow the largest one the description gives, so the main data's resource map can name
// them before the file is built.
int32_t FirstHolderPathID(const JSONValue& objects)
{
    int64_t largest = 0;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (const JSONValue* path = objects[i].IsObject() ? objects[i].Find("pathID") : nullptr)
        {
            int64_t value = 0;
            if (path->GetInteger(value))
                largest = std::max(largest, value);
        }
    return int32_t(largest + 1);
}

bool FindPlatforms(const JSONValue& objects, const VariantForm& form, std::vector<Platform>& outPlatforms,
                   std::string& outError)
{
    const JSONValue* settings = ObjectByID(objects, form.settingsID);
    const JSONValue* fields = settings != nullptr ? settings->Find("fields") : nullptr;
    const JSONValue* platforms = fields != nullptr ? fields->Find("platforms") : nullptr;
    if (platforms == nullptr || !platforms->IsArray())
    {
        outError = form.where + ".settings: \"" + form.settingsID + "\" is no object of the description with its "
                                                                    "\"platforms\"";
        return false;
    }
    std::string known;
    for (const std::string& name : form.platforms)
    {
        bool found = false;
        known.clear();
        for (size_t i = 0; i < platforms->Size(); ++i)
        {
            std::string listed;
            float scale = 1;
            const JSONValue* scaleValue = (*platforms)[i].IsObject() ? (*platforms)[i].Find("scale") : nullptr;
            if (!(*platforms)[i].IsObject() || !ReadNonEmptyJSONText((*platforms)[i], "name", listed))
                continue;
            known += (known.empty() ? "" : ", ") + listed;
            if (listed != name)
                continue;
            if (scaleValue != nullptr && (!scaleValue->GetFloat(scale) || !(scale > 0) || !(scale <= 64)))
            {
                outError = form.where + ": the settings' platform \"" + name + "\" has no scale above 0";
                return false;
            }
            outPlatforms.push_back({name, scale});
            found = true;
            break;
        }
        if (!found)
        {
            outError = form.where + ": \"" + name + "\" is not a platform of the toolkit settings (" + known + ")";
            return false;
        }
    }
    return true;
}

JSONValue Text(const std::string& text)
{
    return JSONValue::MakeString(text);
}

// The variant's copy of the form: its own name and ids, at the platform's scale.
bool VariantFormMember(const VariantForm& form, const Platform& platform, JSONValue& outMember,
                       std::string& outError)
{
    const std::string suffix = "@" + platform.name;
    JSONValue member = form.form;
    std::string name;
    ReadNonEmptyJSONText(member, "name", name);
    member.Set("name", Text((name.empty() ? form.name : name) + suffix));
    const bool font = std::string(form.formKey) == "toolkitFont";
    for (const char* idKey : {font ? "sheet" : "atlas", "material"})
    {
        std::string id;
        if (ReadNonEmptyJSONText(member, idKey, id))
            member.Set(idKey, Text(id + suffix));
    }
    if (font)
    {
        if (platform.scale != std::floor(platform.scale))
        {
            outError = form.where + ": a font's variant needs a whole scale; \"" + platform.name + "\" has " +
                       FormatString("%g", platform.scale);
            return false;
        }
        member.Set("scale", JSONValue::MakeInteger(int64_t(platform.scale)));
        if (const JSONValue* gradient = member.Find("gradient"); gradient != nullptr && gradient->IsObject())
        {
            JSONValue copy = *gradient;
            std::string id;
            if (ReadNonEmptyJSONText(copy, "texture", id))
                copy.Set("texture", Text(id + suffix));
            member.Set("gradient", copy);
        }
        outMember = std::move(member);
        return true;
    }
    member.Set("scale", JSONValue::MakeFloat(platform.scale));
    const JSONValue* own = form.images.IsObject() ? form.images.Find(platform.name) : nullptr;
    if (own == nullptr)
    {
        // The base images drawn larger, when the scale is whole; otherwise the platform must bring its own.
        if (platform.scale != std::floor(platform.scale) || platform.scale > 16)
        {
            outError = form.where + ".images: \"" + platform.name + "\" needs images of its own at scale " +
                       FormatString("%g", platform.scale);
            return false;
        }
        member.Set("replicate", JSONValue::MakeInteger(int64_t(platform.scale)));
    }
    else if (const int64_t spritesAt = member.FindIndex("sprites");
             spritesAt >= 0 && member[size_t(spritesAt)].IsArray())
    {
        JSONValue& sprites = member[size_t(spritesAt)];
        for (size_t i = 0; i < sprites.Size(); ++i)
        {
            std::string sprite;
            const JSONValue* path = ReadNonEmptyJSONText(sprites[i], "name", sprite) ? own->Find(sprite) : nullptr;
            if (path == nullptr || !path->IsString())
            {
                outError = FormatString("%s.images.%s: no image for the sprite \"%s\"", form.where.c_str(),
                                        platform.name.c_str(), sprite.c_str());
                return false;
            }
            sprites[i].Set("image", *path);
        }
    }
    outMember = std::move(member);
    return true;
}

JSONValue NewObject(const std::string& id, const char* className, JSONValue fields)
{
    JSONValue object = JSONValue::MakeObject();
    object.Set("id", Text(id));
    object.Set("class", Text(className));
    object.Set("fields", std::move(fields));
    return object;
}

bool AddVariants(JSONValue& objects, const VariantForm& form, int32_t& inOutHolderPathID, std::string& outError)
{
    std::vector<Platform> platforms;
    if (!FindPlatforms(objects, form, platforms, outError))
        return false;
    const JSONValue* stubFields = objects[form.objectIndex].Find("fields");
    const JSONValue* script = stubFields != nullptr ? stubFields->Find("m_Script") : nullptr;
    if (script == nullptr)
    {
        outError = form.where + ": the stub needs its m_Script, which its variants share";
        return false;
    }
    const JSONValue stubScript = *script;
    size_t settingsIndex = 0;
    ObjectByID(objects, form.settingsID, &settingsIndex);
    JSONValue names = JSONValue::MakeArray();
    JSONValue keys = JSONValue::MakeArray();
    for (const Platform& platform : platforms)
    {
        const std::string key = VariantKey(form.name, platform.name);
        const std::string id = form.stubID + "@" + platform.name;
        JSONValue member;
        if (!VariantFormMember(form, platform, member, outError))
            return false;
        JSONValue components = JSONValue::MakeArray();
        for (const char* part : {"#transform", ""})
        {
            JSONValue component = JSONValue::MakeObject();
            component.Set("component", Text("@" + id + part));
            components.Append(component);
        }
        JSONValue gameObject = JSONValue::MakeObject();
        gameObject.Set("m_Name", Text(form.name + "@" + platform.name));
        gameObject.Set("m_Component", components);
        objects.Append(NewObject(id + "#object", "GameObject", gameObject));
        JSONValue transform = JSONValue::MakeObject();
        transform.Set("m_GameObject", Text("@" + id + "#object"));
        objects.Append(NewObject(id + "#transform", "Transform", transform));
        JSONValue variantFields = JSONValue::MakeObject();
        variantFields.Set("m_GameObject", Text("@" + id + "#object"));
        variantFields.Set("m_Enabled", JSONValue::MakeBool(true));
        variantFields.Set("m_Script", stubScript);
        JSONValue variant = NewObject(id, "MonoBehaviour", variantFields);
        variant.Set(form.formKey, member);
        objects.Append(variant);
        JSONValue holderFields = JSONValue::MakeObject();
        holderFields.Set("m_Name", Text(key));
        holderFields.Set("m_Script", Text("@" + form.holderScriptID));
        holderFields.Set("heldObject", Text("@" + id));
        JSONValue holder = NewObject(id + "#holder", "MonoBehaviour", holderFields);
        holder.Set("pathID", JSONValue::MakeInteger(inOutHolderPathID++));
        objects.Append(holder);
        // The index entry: the key names the holder's resource too, so both look-ups reach the same holder.
        JSONValue entry = JSONValue::MakeObject();
        entry.Set("entryName", Text(form.name + "@" + platform.name));
        entry.Set("assetKey", Text(key));
        entry.Set("resourceName", Text(key));
        JSONValue& settings = objects[settingsIndex];
        const int64_t fieldsAt = settings.FindIndex("fields");
        JSONValue settingsFields = settings[size_t(fieldsAt)];
        const JSONValue* index = settingsFields.Find("resourceIndex");
        JSONValue entries = index != nullptr && index->IsArray() ? *index : JSONValue::MakeArray();
        // The keys come from the names: a second stub of the name would load the first one's variants.
        for (size_t i = 0; i < entries.Size(); ++i)
            if (const JSONValue* listed = entries[i].IsObject() ? entries[i].Find("assetKey") : nullptr;
                listed != nullptr && listed->IsString() && listed->GetText() == key)
            {
                outError = form.where + ": the name \"" + form.name + "\" is another stub's";
                return false;
            }
        entries.Append(entry);
        settingsFields.Set("resourceIndex", entries);
        settings.Set("fields", settingsFields);
        names.Append(Text(platform.name));
        keys.Append(Text(key));
    }
    JSONValue& stub = objects[form.objectIndex];
    JSONValue fields = *stub.Find("fields");
    fields.Set("hasPlatformVariants", JSONValue::MakeBool(true));
    fields.Set("platformNames", names);
    fields.Set("platformAssetKeys", keys);
    stub.Set("fields", fields);
    return true;
}
} // namespace

bool TakeDescribedPlatformVariants(JSONValue& document, std::string& outError)
{
    std::vector<VariantForm> forms;
    if (!ReadForms(document, true, forms, outError))
        return false;
    if (forms.empty())
        return true;
    JSONValue& objects = *Objects(document);
    int32_t holderPathID = FirstHolderPathID(objects);
    for (const VariantForm& form : forms)
        if (!AddVariants(objects, form, holderPathID, outError))
            return false;
    return true;
}

bool ListDescribedVariantHolders(const JSONValue& document, std::vector<DescribedVariantHolder>& outHolders,
                                 std::string& outError)
{
    JSONValue copy = document;
    std::vector<VariantForm> forms;
    if (!ReadForms(copy, false, forms, outError))
        return false;
    if (forms.empty())
        return true;
    int32_t pathID = FirstHolderPathID(*Objects(copy));
    for (const VariantForm& form : forms)
        for (const std::string& platform : form.platforms)
            outHolders.push_back({LowerCase(game::names::ResourcePathPrefix + VariantKey(form.name, platform)),
                                  pathID++});
    return true;
}

bool TakeDescribedVariantHolderEntries(JSONValue& document, const std::string& folder, std::string& outError)
{
    std::vector<std::pair<size_t, JSONValue>> members;
    if (!TakeToolMembers(
            document, kVariantHoldersMember, "ResourceManager",
            [&](size_t i, const JSONValue&, const JSONValue& member, std::string&) {
                members.emplace_back(i, member);
                return true;
            },
            outError))
        return false;
    for (const auto& [index, member] : members)
    {
        const std::string where = FormatString("objects[%zu]: \"%s\"", index, kVariantHoldersMember);
        const JSONValue* path = member.IsObject() ? member.Find("description") : nullptr;
        const JSONValue* file = member.IsObject() ? member.Find("file") : nullptr;
        int64_t fileNumber = 0;
        if (path == nullptr || !path->IsString() || file == nullptr || !file->GetInteger(fileNumber) ||
            fileNumber < 1)
        {
            outError = where + " must be {\"description\": PATH, \"file\": N}, N the external the description is "
                               "built into";
            return false;
        }
        std::vector<uint8_t> bytes;
        const std::string described = where + FormatString(".description \"%s\"", path->GetText().c_str());
        if (!ReadDescribedFileInsideFolder(folder, path->GetText(), described, bytes, outError))
            return false;
        JSONValue other;
        std::string error;
        NestedSceneForm nested;
        std::vector<DescribedVariantHolder> holders;
        if (!ParseJSON(std::string(bytes.begin(), bytes.end()), other, error) || !nested.Expand(other, error) ||
            !ListDescribedVariantHolders(other, holders, error))
        {
            outError = described + ": " + error;
            return false;
        }
        JSONValue& objects = *Objects(document);
        JSONValue& manager = objects[index];
        const int64_t fieldsAt = manager.FindIndex("fields");
        JSONValue fields = fieldsAt >= 0 && manager[size_t(fieldsAt)].IsObject() ? manager[size_t(fieldsAt)]
                                                                                : JSONValue::MakeObject();
        const JSONValue* container = fields.Find("m_Container");
        JSONValue entries = container != nullptr && container->IsArray() ? *container : JSONValue::MakeArray();
        for (const DescribedVariantHolder& holder : holders)
        {
            JSONValue reference = JSONValue::MakeObject();
            reference.Set("file", JSONValue::MakeInteger(fileNumber));
            reference.Set("pathID", JSONValue::MakeInteger(holder.pathID));
            JSONValue entry = JSONValue::MakeObject();
            entry.Set("first", Text(holder.resourcePath));
            entry.Set("second", reference);
            entries.Append(entry);
        }
        fields.Set("m_Container", entries);
        manager.Set("fields", fields);
    }
    return true;
}
