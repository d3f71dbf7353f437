// DataDump: "tavix-data dump [--nested] FILE": every object of an asset file as JSON, read by the engine's own
// reader; with --nested, its game objects with their components and children inside them.
#include <cstdio>
#include <memory>

#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/PathNameUtility.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDump.h"
#include "persistence/NestedSceneDump.h"
#include "serialize/FileCacherRead.h"
#include "serialize/ResourceImage.h"
#include "tools/DataMesh.h"
#include "tools/DataProcedural.h"
#include "tools/DataSound.h"
#include "tools/DataSprite.h"
#include "tools/DataTexture.h"
#include "tools/DataTextureKinds.h"
#include "tools/DataScripts.h"
#include "tools/DataTool.h"

int RunDumpCommand(const std::string& assetPath, bool nested, const DataToolOptions& options)
{
    DataScripts scripts;
    std::string error;
    if (!scripts.LoadForAsset(options.metadataPath, assetPath, error))
        return ReportDataToolError(error);
    // The side files beside the asset file, as the player opens them, so objects with data there read it.
    std::unique_ptr<ResourceImage> sideFiles[kResourceImageKindCount];
    ResourceImage* images[kResourceImageKindCount] = {};
    for (int32_t kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        const std::string side = AppendPathExtension(assetPath, kResourceImageExtensions[kind]);
        if (!IsRegularFile(side))
            continue;
        sideFiles[kind] = std::make_unique<ResourceImage>(side, kind == kResourceImageStreamed);
        images[kind] = sideFiles[kind].get();
    }
    AssetFile file;
    if (!file.InitializeRead(assetPath, images, FileCacherRead::kAssetFileBlockSize,
                             FileCacherRead::kAssetFileMaxCachedBlocks, 0, 0))
        return ReportDataToolError(FormatString("'%s' is not a readable asset file", assetPath.c_str()));
    JSONValue document;
    ProceduralDumpTrees procedural(scripts);
    SoundDumpTrees trees(procedural);
    if (!CheckStoredMeshes(file, error) || !CheckStoredTextures(file, error) || !CheckStoredSprites(file, error) ||
        !CheckStoredTextureKinds(file, error) ||
        !DumpAssetFileToJSON(file, trees, document, error) || !RestoreStreamedSoundBytes(document, file, error) ||
        !RestoreProceduralBytes(document, file, error))
        return ReportDataToolError(assetPath + ": " + ExplainMissingMetadata(error, assetPath, options));
    const std::string text = WriteJSON(nested ? NestDumpedScene(document) : document);
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
