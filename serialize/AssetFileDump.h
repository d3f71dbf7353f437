// AssetFileDump: every object of an open asset file as JSON, walked by the type tree of its class.
#pragma once

#include "serialize/JSONValue.h"

class AssetFile;

// {"objects": [{"pathID", "classID", "class", "fields"}, ...], "externals": [{"path", "type", "guid"}, ...]} in
// table order; destroyed entries are left out. The document is itself a description AssetFileDescription builds.
// An object whose class cannot be created has "fields": null; one whose bytes do not match its class's layout
// is reported as the reader reports it, with the fields read so far.
JSONValue DumpAssetFileToJSON(AssetFile& file);
