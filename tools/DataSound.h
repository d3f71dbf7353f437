// DataSound: audio clips built from sound files (WAV, AIFF, Ogg Vorbis, MPEG) read through the audio kit, and the
// dump of clips whose bytes lie in the resource file beside the asset file.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "persistence/AssetFileDump.h"
#include "serialize/TypeTree.h"

class AssetFileDescription;
class JSONValue;

// An AudioClip object of the description whose bytes come from a sound file.
struct DescribedSound
{
    size_t objectIndex = 0;
    std::string path;   // as written, relative to the description's folder
};
// Takes each object's "sound" member out of the document; false for one that is not a path or sits on an object
// that is not an AudioClip.
bool TakeDescribedSounds(JSONValue& document, std::vector<DescribedSound>& outSounds, std::string& outError);
// Reads each file (inside the folder) through the kit: the clip gets the file's bytes, its sound type and its
// sample format. A file the kit refuses stops the build with its name and the kit's text.
bool FillDescribedSounds(const AssetFileDescription& description, const std::vector<DescribedSound>& sounds,
                         const std::string& folder, std::string& outError);

// The dump's trees: a clip streamed from the resource file is read as its size and offset there; every other
// object as `inner` gives it.
class SoundDumpTrees : public AssetDumpObjectTrees
{
public:
    explicit SoundDumpTrees(AssetDumpObjectTrees& inner) : m_Inner(inner) {}
    bool FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                        const TypeTree*& outTree, std::string& outError) override;

private:
    AssetDumpObjectTrees& m_Inner;
    std::list<TypeTree> m_Trees;   // stable addresses for the trees handed out
};
// Puts the bytes of every streamed clip of the dump back from the resource file, so building the dump stores
// them there again.
bool RestoreStreamedSoundBytes(JSONValue& document, AssetFile& file, std::string& outError);
