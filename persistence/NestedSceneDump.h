// NestedSceneDump: a dump put into the nested scene form (NestedSceneForm) wherever that form stores the same bytes.
#pragma once

class JSONValue;

// A dump (DumpAssetFileToJSON's document) with every game object whose components and children the nested form
// can hold put under "gameObjects", its references kept by path ID; what cannot be nested stays in "objects".
// Building it gives the same bytes as building the dump.
JSONValue NestDumpedScene(const JSONValue& dump);
