// DataProcedural: package files into substance archives, baked procedural textures computed through the kit's
// linker and engine, and the dump of both with their resource-file bytes.
#include "tools/DataProcedural.h"

#include <cstring>

#include "core/FormatString.h"
#include "core/TextureFormat.h"
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "textures/ProceduralTexture.h"
#include "textures/SubstanceArchive.h"
#include "tools/DataResourceRanges.h"
#include "tools/DataTexture.h"
#include "tools/DataTool.h"

namespace ts = tavix::substance;

namespace
{
// The kit objects one bake uses, released together.
struct KitSession
{
    ts::LinkerContext* linkerContext = nullptr;
    ts::Linker* linker = nullptr;
    ts::Context* context = nullptr;
    ts::Handle* handle = nullptr;
    ts::TextureResult result;
    ~KitSession()
    {
        if (handle != nullptr)
        {
            ts::ResultFree(handle, &result);
            ts::HandleRelease(handle);
        }
        if (linker != nullptr)
            ts::LinkerRelease(linker);
        if (linkerContext != nullptr)
            ts::LinkerContextRelease(linkerContext);
        if (context != nullptr)
            ts::ContextRelease(context);
    }
};

bool IsPVRTCFormat(int32_t format)
{
    return format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4;
}

// The package's output computed as the engine stores baked data: all levels, largest first.
bool BakeOutput(const SubstanceArchive& archive, uint32_t outputUID, int32_t textureFormat, int32_t mipmaps,
                std::vector<uint8_t>& outBytes, TextureParameters& outParameters, std::string& outError)
{
    KitSession kit;
    if (ts::LinkerContextCreate(&kit.linkerContext, 0x10001, 19) != ts::kOk ||
        ts::LinkerCreate(&kit.linker, kit.linkerContext) != ts::kOk ||
        ts::ContextCreate(&kit.context, nullptr, 0x10003, 0) != ts::kOk)
    {
        outError = "the procedural-texture kit could not start";
        return false;
    }
    int code = ts::LinkerPushPackage(kit.linker, archive.GetPackageData(), archive.GetPackageSize());
    if (code != ts::kOk)
    {
        outError = FormatString("the kit refuses the archive's package (code %d)", code);
        return false;
    }
    // The output's own channels, in the texture's format and mip setting.
    ts::ShuffleDescriptor identity;
    for (uint32_t c = 0; c < 4; ++c)
        identity.channels[c] = {outputUID, c, 0.0f, 1.0f};
    const uint32_t formatCode = IsPVRTCFormat(textureFormat) ? ts::kShuffleFormatPVRTC4 : ts::kShuffleFormatRGBA32;
    uint32_t bakedUID = 0;
    code = ts::LinkerShuffle(kit.linker, &bakedUID, formatCode, mipmaps, 2, &identity);
    if (code != ts::kOk)
    {
        outError = code == ts::kErrorUnknownUID
                       ? FormatString("the archive's package has no output %u", outputUID)
                       : FormatString("the kit cannot make output %u in format %d (code %d)", outputUID,
                                      textureFormat, code);
        return false;
    }
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (ts::LinkerSelect(kit.linker, ts::kSelectNone, 0) != ts::kOk ||
        ts::LinkerSelect(kit.linker, ts::kSelectOne, bakedUID) != ts::kOk ||
        (code = ts::LinkerLink(kit.linker, &linked, &linkedSize)) != ts::kOk ||
        (code = ts::HandleCreate(&kit.handle, kit.context, linked, linkedSize, nullptr)) != ts::kOk ||
        (code = ts::HandlePushOutputs(kit.handle, 2, &bakedUID, 1)) != ts::kOk ||
        (code = ts::HandleStart(kit.handle, 0)) != ts::kOk ||
        (code = ts::HandleGetOutput(kit.handle, 2, bakedUID, 1, &kit.result)) != ts::kOk)
    {
        outError = FormatString("the kit could not compute output %u (code %d)", outputUID, code);
        return false;
    }
    const uint32_t mipCount =
        kit.result.mipCount != 0 ? kit.result.mipCount : ts::FullMipCount(kit.result.width, kit.result.height);
    const size_t bytes = ts::OutputChainBytes(kit.result.width, kit.result.height, kit.result.format, mipCount);
    outBytes.assign(kit.result.buffer, kit.result.buffer + bytes);
    outParameters = {kit.result.width, kit.result.height, static_cast<int32_t>(mipCount), textureFormat};
    return true;
}

// The object stored at the entry, read with the file's resource files; null when it cannot be made.
Object* ReadStoredObject(AssetFile& file, const AssetObjectEntry& entry)
{
    Object* object = Object::CreateFromClassID(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    ByteStreamReader reader(0);
    reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                            entry.byteSize);
    reader.GetStream().SetResourceImages(file.GetResourceImages());
    object->SerializeRead(reader);
    reader.GetStream().End();
    return object;
}
} // namespace

bool TakeDescribedProcedural(JSONValue& document, std::vector<DescribedPackage>& outPackages,
                             std::vector<DescribedBake>& outBakes, std::string& outError)
{
    const bool packages = TakeToolMembers(
        document, "package", "SubstanceArchive",
        [&](size_t objectIndex, const JSONValue&, const JSONValue& member, std::string& error) {
            if (!member.IsString() || member.GetText().empty())
            {
                error = FormatString("objects[%zu]: \"package\" must be a file path", objectIndex);
                return false;
            }
            outPackages.push_back({objectIndex, member.GetText()});
            return true;
        },
        outError);
    return packages &&
           TakeToolMembers(
               document, "bake", "ProceduralTexture",
               [&](size_t objectIndex, const JSONValue&, const JSONValue& member, std::string& error) {
                   const JSONValue* archive = member.IsObject() ? member.Find("archive") : nullptr;
                   if (archive == nullptr || member.Size() != 1)
                   {
                       error = FormatString("objects[%zu]: \"bake\" must be {\"archive\": a reference to a "
                                            "SubstanceArchive}",
                                            objectIndex);
                       return false;
                   }
                   outBakes.push_back({objectIndex, *archive});
                   return true;
               },
               outError);
}

bool FillDescribedProcedural(AssetFileDescription& description, const std::vector<DescribedPackage>& packages,
                             const std::vector<DescribedBake>& bakes, const std::string& folder,
                             std::string& outError)
{
    for (const DescribedPackage& package : packages)
    {
        const std::string where = FormatString("objects[%zu].package '%s'", package.objectIndex, package.path.c_str());
        std::vector<uint8_t> bytes;
        if (!ReadDescribedFileInsideFolder(folder, package.path, where, bytes, outError))
            return false;
        ts::Package parsed;
        if (!ts::ReadPackage(bytes.data(), bytes.size(), parsed))
        {
            outError = where + ": the procedural-texture kit refuses it as a package";
            return false;
        }
        auto* archive = static_cast<SubstanceArchive*>(description.GetObject(package.objectIndex));
        if (!archive->SetPackageData(bytes.data(), static_cast<uint32_t>(bytes.size())))
        {
            outError = where + ": out of memory";
            return false;
        }
    }
    for (const DescribedBake& bake : bakes)
    {
        const std::string where = FormatString("objects[%zu].bake", bake.objectIndex);
        InstanceID archiveID = 0;
        std::string error;
        if (!description.ResolveReference(bake.archive, archiveID, error))
        {
            outError = where + ": " + error;
            return false;
        }
        const auto* archive = dynamic_cast<const SubstanceArchive*>(FindLoadedObject(archiveID));
        if (archive == nullptr)
        {
            outError = where + ": \"archive\" must name a SubstanceArchive of this description";
            return false;
        }
        auto* texture = static_cast<ProceduralTexture*>(description.GetObject(bake.objectIndex));
        if (texture->GetMipmaps() < 0)
        {
            outError = where + ": m_Mipmaps must be 0 (the full chain) or a level count";
            return false;
        }
        texture->UpdateGeneratedFormat();
        std::vector<uint8_t> pixels;
        TextureParameters parameters;
        const uint32_t outputUID = static_cast<uint32_t>(texture->GetSubstanceTextureUID() >> 32);
        if (!BakeOutput(*archive, outputUID, texture->GetGeneratedFormat(), texture->GetMipmaps(), pixels, parameters,
                        error) ||
            !texture->SetBakedData(pixels.data(), static_cast<uint32_t>(pixels.size()), parameters))
        {
            outError = where + ": " + (error.empty() ? std::string("out of memory") : error);
            return false;
        }
    }
    return true;
}

bool ProceduralDumpTrees::FindObjectTree(AssetFile& file, const AssetObjectEntry& entry, const TypeTree& classTree,
                                         const TypeTree*& outTree, std::string& outError)
{
    if (entry.classID != ClassIDs::SubstanceArchive && entry.classID != ClassIDs::ProceduralTexture)
        return m_Inner.FindObjectTree(file, entry, classTree, outTree, outError);
    outTree = nullptr;
    Object* object = ReadStoredObject(file, entry);
    bool inResourceFile = false;
    if (auto* archive = dynamic_cast<SubstanceArchive*>(object))
        inResourceFile = archive->WasPackageInResourceFile();
    else if (auto* texture = dynamic_cast<ProceduralTexture*>(object))
        inResourceFile = texture->WasBakedDataInResourceFile();
    UnloadObjectNow(object);
    if (!inResourceFile)
        return true;
    TypeTree& tree = m_Trees.emplace_back(classTree);
    if (entry.classID == ClassIDs::SubstanceArchive)
        ReadFieldAsResourceRange(tree, "m_PackageData", "StreamedPackageData");
    else
        ReadFieldAsResourceRange(tree, "m_BakedData", "StreamedBakedData");
    outTree = &tree;
    return true;
}

bool RestoreProceduralBytes(JSONValue& document, AssetFile& file, std::string& outError)
{
    return RestoreResourceRangeBytes(document, file, "SubstanceArchive", "m_PackageData", "archive", outError) &&
           RestoreResourceRangeBytes(document, file, "ProceduralTexture", "m_BakedData", "texture", outError);
}
