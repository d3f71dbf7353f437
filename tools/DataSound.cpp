// DataSound: sound files become audio clips through the kit's own reading; streamed clips dump with their bytes.
#include "tools/DataSound.h"

#include "audio/AudioClip.h"
#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/JSONValue.h"
#include "serialize/ResourceImage.h"
#include "tools/DataTool.h"

namespace
{
constexpr uint64_t kMaxSoundFileBytes = uint64_t(256) << 20;

// The clip stored at the entry, read with the file's resource files; null when it cannot be made.
AudioClip* ReadStoredClip(AssetFile& file, const AssetObjectEntry& entry)
{
    auto* clip = static_cast<AudioClip*>(
        Object::CreateFromClassID(ClassIDs::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    ByteStreamReader reader(0);
    reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                            entry.byteSize);
    reader.GetStream().SetResourceImages(file.GetResourceImages());
    clip->SerializeRead(reader);
    reader.GetStream().End();
    return clip;
}
} // namespace

bool TakeDescribedSounds(JSONValue& document, std::vector<DescribedSound>& outSounds, std::string& outError)
{
    return TakeToolMembers(document, "sound", "AudioClip",
                           [&](size_t objectIndex, const JSONValue&, const JSONValue& member, std::string& error) {
                               if (!member.IsString() || member.GetText().empty())
                               {
                                   error = FormatString("objects[%zu]: \"sound\" must be a file path", objectIndex);
                                   return false;
                               }
                               outSounds.push_back(DescribedSound{objectIndex, member.GetText()});
                               return true;
                           },
                           outError);
}

bool FillDescribedSounds(const AssetFileDescription& description, const std::vector<DescribedSound>& sounds,
                         const std::string& folder, std::string& outError)
{
    for (const DescribedSound& sound : sounds)
    {
        const std::string where = FormatString("objects[%zu]: sound '%s'", sound.objectIndex, sound.path.c_str());
        Object* object = sound.objectIndex < description.GetObjectCount() ? description.GetObject(sound.objectIndex)
                                                                           : nullptr;
        if (object == nullptr || object->GetClassID() != ClassIDs::AudioClip)
        {
            outError = where + " has no AudioClip to fill";
            return false;
        }
        const std::string path = ResolveFileInsideFolder(folder, sound.path);
        if (path.empty())
        {
            outError = where + " is not a file inside the description's folder";
            return false;
        }
        std::vector<uint8_t> bytes;
        if (!ReadToolDataFile(path, kMaxSoundFileBytes, bytes))
        {
            outError = FormatString("%s: cannot read it (or it is larger than %llu bytes)", where.c_str(),
                                    static_cast<unsigned long long>(kMaxSoundFileBytes));
            return false;
        }
        int32_t type = 0;
        int32_t format = 0;
        std::string kitError;
        if (!ReadSoundFormat(bytes, type, format, kitError))
        {
            outError = FormatString("%s: the audio kit refuses it: %s", where.c_str(), kitError.c_str());
            return false;
        }
        auto* clip = static_cast<AudioClip*>(object);
        clip->SetType(type);
        clip->SetFormat(format);
        clip->SetAudioData(std::move(bytes));
    }
    return true;
}

bool SoundDumpTrees::FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                                    const TypeTree*& outTree, std::string& outError)
{
    if (entry.classID != ClassIDs::AudioClip)
        return m_Inner.FindObjectTree(file, entry, classTree, outTree, outError);
    outTree = nullptr;
    AudioClip* clip = ReadStoredClip(file, entry);
    const bool streamed = clip != nullptr && clip->HasStreamedLocation();
    UnloadObjectNow(clip);
    if (!streamed)
        return true;
    TypeTree& tree = m_Trees.emplace_back(classTree);
    for (TypeTree& field : tree.m_Children)
    {
        if (field.m_Name != "m_AudioData")
            continue;
        field.m_Children.clear();
        field.m_Type = "StreamedAudioData";
        field.m_ByteSize = 8;
        field.m_MetaFlag = 0;
        for (const char* name : {"size", "offset"})
        {
            TypeTree& part = field.AddChild();
            part.m_Name = name;
            part.m_Type = "unsigned int";
            part.m_ByteSize = 4;
        }
    }
    outTree = &tree;
    return true;
}

bool RestoreStreamedSoundBytes(JSONValue& document, AssetFile& file, std::string& outError)
{
    const int64_t objectsAt = document.FindIndex("objects");
    if (objectsAt < 0)
        return true;
    JSONValue& objects = document[size_t(objectsAt)];
    ResourceImage* image = file.GetResourceImages()[kResourceImageStreamed];
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const JSONValue* className = objects[i].Find("class");
        const int64_t fieldsAt = objects[i].FindIndex("fields");
        if (className == nullptr || className->GetText() != "AudioClip" || fieldsAt < 0)
            continue;
        JSONValue& fields = objects[i][size_t(fieldsAt)];
        const JSONValue* stored = fields.IsObject() ? fields.Find("m_AudioData") : nullptr;
        if (stored == nullptr || !stored->IsObject())
            continue;
        uint64_t size = 0;
        uint64_t offset = 0;
        const JSONValue* sizeValue = stored->Find("size");
        const JSONValue* offsetValue = stored->Find("offset");
        std::vector<uint8_t> bytes(size_t(sizeValue != nullptr && sizeValue->GetUnsigned(size) ? size : 0));
        if (image == nullptr || offsetValue == nullptr || !offsetValue->GetUnsigned(offset) ||
            !image->ReadBytes(uint32_t(offset), uint32_t(size), bytes.data()))
        {
            outError = FormatString("objects[%zu]: the clip's %llu bytes at %llu are not in the resource file", i,
                                    static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset));
            return false;
        }
        JSONValue array = JSONValue::MakeArray();
        for (uint8_t byte : bytes)
            array.Append(JSONValue::MakeInteger(byte));
        fields.Set("m_AudioData", std::move(array));
    }
    return true;
}
