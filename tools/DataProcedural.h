// DataProcedural: substance archives filled from package files, procedural textures baked through the
// procedural-texture kit, and both read in dumps with the bytes they keep in the resource file.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "persistence/AssetFileDump.h"
#include "serialize/JSONValue.h"
#include "serialize/TypeTree.h"

class AssetFileDescription;

// A SubstanceArchive whose "package" member names a package file.
struct DescribedPackage
{
    size_t objectIndex = 0;
    std::string path;  // relative to the description's folder
};
// A ProceduralTexture whose "bake" member asks for baked pixels: {"archive": REFERENCE}. The output is the one of
// the archive's package whose UID is the high half of m_SubstanceTextureUID.
struct DescribedBake
{
    size_t objectIndex = 0;
    JSONValue archive;  // the reference, resolved once the objects exist
};

// Takes the "package" and "bake" members out of the document; false for one of the wrong shape or class.
bool TakeDescribedProcedural(JSONValue& document, std::vector<DescribedPackage>& outPackages,
                             std::vector<DescribedBake>& outBakes, std::string& outError);
// Fills each archive with its package file (which the kit must accept), then computes each baked texture: the
// output in the texture's generated format (Format) with m_Mipmaps levels (0: the full chain) into m_BakedData,
// its shape into m_BakedParameters.
bool FillDescribedProcedural(AssetFileDescription& description, const std::vector<DescribedPackage>& packages,
                             const std::vector<DescribedBake>& bakes, const std::string& folder,
                             std::string& outError);

// The dump's trees: an archive's package or a texture's baked data kept in the resource file is read as its size
// and offset there; every other object as `inner` gives it.
class ProceduralDumpTrees : public AssetDumpObjectTrees
{
public:
    explicit ProceduralDumpTrees(AssetDumpObjectTrees& inner) : m_Inner(inner) {}
    bool FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                        const TypeTree*& outTree, std::string& outError) override;

private:
    AssetDumpObjectTrees& m_Inner;
    std::list<TypeTree> m_Trees;  // stable addresses for the trees handed out
};
// Puts those bytes back into the dump as arrays.
bool RestoreProceduralBytes(JSONValue& document, AssetFile& file, std::string& outError);
