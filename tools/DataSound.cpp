// DataSound: sound files become audio clips through the kit's own reading; streamed clips dump with their bytes.
#include "tools/DataSound.h"

#include "audio/AudioClip.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/JSONValue.h"
#include "serialize/ResourceImage.h"
#include "tools/DataResourceRanges.h"
#include "tools/DataTool.h"

namespace
{
// Fills AudioClip objects from sound files in a build, and makes clips with streamed bytes
// readable in a dump. TakeDescribedSounds first turns the "sound" members into pairs of object
// index and path. FillDescribedSounds then uses these pairs to find the objects in the
// description, so the indices must still match. For a dump, SoundDumpTrees reads a stored clip to
// see where its bytes lie and swaps in a changed type tree for a streamed one;
// RestoreStreamedSoundBytes later works on the dumped document.
constexpr uint64_t kMaxSoundFileBytes = uint64_t(256) << 20;

// The clip stored at the entry, read with the file's resource files; null when it cannot be made.
AudioClip* ReadStoredClip(AssetFile& file, const AssetObjectEntry& entry)
{
    auto* clip = static_cast<AudioClip*>(
        Object::CreateFromClassID(ClassIDs::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    ByteStreamReader reader(0);
    // byteStart counts from the file's start offset, so both are added: a start offset of 4096 and
    // a byteStart of 64 read from 4160.
    reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                            entry.byteSize);
    reader.GetStream().SetResourceImages(file.GetResourceImages());
    clip->SerializeRead(reader);
    reader.GetStream().End();
    // The caller owns the clip; FindObjectTree hands it to UnloadObjectNow.
    return clip;
}
} // namespace

bool TakeDescribedSounds(JSONValue& document, std::vector<DescribedSound>& outSounds, std::string& outError)
{
    return TakeToolMembers(document, "sound", "AudioClip",
                           [&](size_t objectIndex, const JSONValue&, const JSONValue& member, std::string& error) {
                               // An empty text is refused along with non-strings, so no blank path
                               // enters the list.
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

// Stops at the first failure; clips filled before it keep their new bytes.
bool FillDescribedSounds(const AssetFileDescription& description, const std::vector<DescribedSound>& sounds,
                         const std::string& folder, std::string& outError)
{
    for (const DescribedSound& sound : sounds)
    {
        const std::string where = FormatString("objects[%zu]: sound '%s'", sound.objectIndex, sound.path.c_str());
        Object* object = sound.objectIndex < description.GetObjectCount() ? description.GetObject(sound.objectIndex)
                                                                           : nullptr;
        // This test is what makes the static_cast to AudioClip below valid.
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
        // The limit is 256 << 20, that is 268435456 bytes.
        if (!ReadToolDataFile(path, kMaxSoundFileBytes, bytes))
        {
            outError = FormatString("%s: cannot read it (or it is larger than %llu bytes)", where.c_str(),
                                    static_cast<unsigned long long>(kMaxSoundFileBytes));
            return false;
        }
        int32_t type = 0;
        int32_t format = 0;
        std::string kitError;
        // Runs before the clip is touched, so a refused file leaves its clip as it was.
        if (!ReadSoundFormat(bytes, type, format, kitError))
        {
            outError = FormatString("%s: the audio kit refuses it: %s", where.c_str(), kitError.c_str());
            return false;
        }
        auto* clip = static_cast<AudioClip*>(object);
        clip->SetType(type);
        clip->SetFormat(format);
        // The move comes last because ReadSoundFormat still needs the bytes. The clip gets the
        // file's content as read, not decoded samples.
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
    // The answer is taken before the clip is unloaded. A clip that could not be made counts as not
    // streamed, which returns true with a null outTree.
    const bool streamed = clip != nullptr && clip->HasStreamedLocation();
    UnloadObjectNow(clip);
    if (!streamed)
        return true;
    // The change goes into a copy, so the class's own tree stays as it is for the clips that are
    // not streamed.
    TypeTree& tree = m_Trees.emplace_back(classTree);
    ReadFieldAsResourceRange(tree, "m_AudioData", "StreamedAudioData");
    outTree = &tree;
    return true;
}

bool RestoreStreamedSoundBytes(JSONValue& document, AssetFile& file, std::string& outError)
{
    return RestoreResourceRangeBytes(document, file, "AudioClip", "m_AudioData", "clip", outError);
}
