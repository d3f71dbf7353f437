// DataDump: "tavix-data dump FILE": every object of an asset file as JSON, read by the engine's own reader.
#include <cstdio>

#include "core/FormatString.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDump.h"
#include "serialize/FileCacherRead.h"
#include "tools/DataMesh.h"
#include "tools/DataTexture.h"
#include "tools/DataTextureKinds.h"
#include "tools/DataScripts.h"
#include "tools/DataTool.h"

int RunDumpCommand(const std::string& assetPath, const DataToolOptions& options)
{
    DataScripts scripts;
    std::string error;
    if (!scripts.LoadForAsset(options.metadataPath, assetPath, error))
        return ReportDataToolError(error);
    AssetFile file;
    ResourceImage* const noImages[kResourceImageKindCount] = {};
    if (!file.InitializeRead(assetPath, noImages, FileCacherRead::kAssetFileBlockSize,
                             FileCacherRead::kAssetFileMaxCachedBlocks, 0, 0))
        return ReportDataToolError(FormatString("'%s' is not a readable asset file", assetPath.c_str()));
    JSONValue document;
    if (!CheckStoredMeshes(file, error) || !CheckStoredTextures(file, error) || !CheckStoredTextureKinds(file, error) ||
        !DumpAssetFileToJSON(file, scripts, document, error))
        return ReportDataToolError(assetPath + ": " + error);
    const std::string text = WriteJSON(document);
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
