// DataBuild: "tavix-data build DESC.json OUT": an asset file from a JSON description (see AssetFileDescription).
#include <fstream>
#include <sstream>

#include "core/FormatString.h"
#include "persistence/AssetFileDescription.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/NestedSceneForm.h"
#include "gfx/GfxDevice.h"
#include "object/Object.h"
#include "scripting/TextAsset.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "tools/DataClip.h"
#include "tools/DataFont.h"
#include "tools/DataMesh.h"
#include "tools/DataSound.h"
#include "tools/DataSprite.h"
#include "tools/DataSpriteAnimation.h"
#include "tools/DataSpriteCollection.h"
#include "tools/DataTileMap.h"
#include "tools/DataToolkitFont.h"
#include "tools/DataSpriteMesh.h"
#include "tools/DataTexture.h"
#include "tools/DataTextureKinds.h"
#include "tools/DataScripts.h"
#include "tools/DataProcedural.h"
#include "tools/DataOcclusion.h"
#include "tools/DataPlatformVariants.h"
#include "tools/DataTool.h"

namespace
{
constexpr size_t kBuildMaxDescriptionBytes = size_t(256) << 20;

bool BuildReadText(const std::string& path, std::string& outText, std::string& outError)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        outError = FormatString("cannot read '%s'", path.c_str());
        return false;
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kBuildMaxDescriptionBytes)
    {
        outError = FormatString("'%s' is larger than %zu bytes", path.c_str(), kBuildMaxDescriptionBytes);
        return false;
    }
    stream.seekg(0, std::ios::beg);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    outText = buffer.str();
    return true;
}
// Every Shader of the description parses (for OpenGL ES 3.0 programs) without an error; otherwise the list's
// messages with their lines.
bool BuildCheckShaders(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Shader)
            continue;
        const std::string& text = static_cast<const TextAsset*>(object)->GetScriptText();
        ShaderErrorList errors;
        Shadekiln::ParseShaderText(text.data(), text.size(), kGfxRendererGLES30, errors);
        if (!errors.HasErrors())
            continue;
        outError = FormatString("the Shader of path ID %d does not parse:", description.GetPathID(i));
        for (const ShaderError& error : errors.GetEntries())
            outError += FormatString("\n  line %d: %s%s", error.line, error.warning ? "warning: " : "",
                                     error.message.c_str());
        return false;
    }
    return true;
}

// What the engine's texts leave for the person building to find out: that a reference of the wrong class stops the
// build, and, when a script class is missing, whether a metadata file was read at all and where it was looked for.
std::string ExplainBuildError(const std::string& error, const std::string& outputPath, const DataToolOptions& options)
{
    std::string explained = ExplainMissingMetadata(error, outputPath, options);
    if (error.find("; the field takes a ") != std::string::npos)
        explained += "; the build fails and writes nothing";
    return explained;
}
} // namespace

int RunBuildCommand(const std::string& descriptionPath, const std::string& outputPath, const DataToolOptions& options)
{
    std::string text;
    std::string error;
    if (!BuildReadText(descriptionPath, text, error))
        return ReportDataToolError(error);
    JSONValue document;
    if (!ParseJSON(text, document, error))
        return ReportDataToolError(descriptionPath + ": " + ExplainBuildError(error, outputPath, options));
    // The nested scene form stands for plain objects; a fault found in them later names the nested member.
    NestedSceneForm nested;
    if (!nested.Expand(document, error))
        return ReportDataToolError(descriptionPath + ": " + error);
    const auto refuse = [&] {
        return ReportDataToolError(descriptionPath + ": " +
                                   ExplainBuildError(nested.Locate(error), outputPath, options));
    };
    std::vector<DescribedImage> images;
    std::vector<DescribedTightMesh> tightMeshes;
    std::vector<DescribedMeshGeometry> meshGeometry;
    std::vector<DescribedSound> sounds;
    std::vector<DescribedFontFile> fontFiles;
    if (!TakeDescribedImages(document, images, error) || !TakeDescribedSounds(document, sounds, error) ||
        !TakeDescribedTightMeshes(document, tightMeshes, error) ||
        !TakeDescribedMeshGeometry(document, meshGeometry, error) || !TakeDescribedFontFiles(document, fontFiles, error))
        return refuse();
    DataScripts scripts;
    if (!scripts.LoadForAsset(options.metadataPath, outputPath, error))
        return ReportDataToolError(error);
    AssetFileDescription description;
    // Images and sounds named by a description are found beside it.
    const size_t slash = descriptionPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                 ? std::string("/")
                                                            : descriptionPath.substr(0, slash);
    description.SetDataFileFolder(folder);
    // A stub's variants per asset platform first: each carries a collection or font form the next steps build; and
    // the resource map's entries for the holders another description's variants add.
    if (!TakeDescribedPlatformVariants(document, error) ||
        !TakeDescribedVariantHolderEntries(document, folder, error))
        return refuse();
    // Sprite collections from images: their atlases, materials and records join the objects before they load.
    if (!TakeDescribedSpriteCollections(document, folder, images, error))
        return refuse();
    // Toolkit fonts from TrueType faces: their sheets, materials and glyph tables likewise.
    if (!TakeDescribedToolkitFonts(document, folder, images, error))
        return refuse();
    // Animation libraries after them: their frames name the collections' sprites.
    if (!TakeDescribedSpriteAnimations(document, scripts, error))
        return refuse();
    // Tile maps after them too: their rows name the collections' sprites.
    if (!TakeDescribedTileMaps(document, error))
        return refuse();
    description.SetScriptFieldFiller(&scripts);
    scripts.SetDescription(&description);
    std::vector<DescribedCubemapFaces> cubemapFaces;
    // Substance archives from package files and procedural textures baked through the kit.
    std::vector<DescribedPackage> packages;
    std::vector<DescribedBake> bakes;
    if (!TakeDescribedProcedural(document, packages, bakes, error))
        return refuse();
    // Occlusion data baked from the cells, objects and portals a scene settings object describes.
    std::vector<DescribedOcclusion> occlusionLevels;
    if (!TakeDescribedOcclusion(document, occlusionLevels, error))
        return refuse();
    if (!TakeCubemapFaces(document, cubemapFaces, error) || !description.Load(document, error) ||
        !FillDescribedProcedural(description, packages, bakes, folder, error) ||
        !FillDescribedOcclusion(description, occlusionLevels, error) ||
        !ApplyDescribedMeshGeometry(description, meshGeometry, error) ||
        !FillDescribedImages(description, images, folder, error) ||
        !FillDescribedSounds(description, sounds, folder, error) ||
        !FillDescribedFonts(description, fontFiles, folder, error) ||
        !FillCubemapFaces(description, cubemapFaces, folder, error) || !CheckDescribedMeshes(description, error) ||
        !CheckDescribedTextures(description, error) || !CheckDescribedSprites(description, error) ||
        !CheckDescribedTextureKinds(description, error) || !CheckDescribedClips(description, error))
        return refuse();
    // Once the textures hold their pixels: tight meshes from their alpha, then the quad of every sprite still
    // without geometry, clipped to its texture's size.
    if (!ApplyDescribedTightMeshes(description, tightMeshes, error))
        return refuse();
    BuildDescribedSpriteGeometry(description);
    if (!BuildCheckShaders(description, error))
        return refuse();
    AssetFileWriter writer;
    description.AddToWriter(writer);
    if (!writer.WriteToFile(outputPath))
        return ReportDataToolError(FormatString("could not write '%s'", outputPath.c_str()));
    return 0;
}
