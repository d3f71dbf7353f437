// DataSpriteAnimation: the animation-library form of a description: clips whose frames name sprites of a toolkit
// collection by name, written into the library's clip list by the registered field names.
#pragma once

#include <string>
#include <vector>

class DataScripts;
class JSONValue;

// Takes each "spriteAnimation" member off its MonoBehaviour and writes the library's "clipList" into its "fields",
// every frame's sprite name resolved to its index in the named collection: an object of the same description (a
// collection described by images or in its stored form) by its id, or one of another asset file of the Data folder
// by a reference through the description's externals, read with the scripts' classes. False with the object's
// place, the clip and the frame when a collection, a sprite or a play mode is unknown.
bool TakeDescribedSpriteAnimations(JSONValue& document, DataScripts& scripts, std::string& outError);

// The object of the description whose "id" is id, or null.
const JSONValue* DescribedObjectWithID(const JSONValue& objects, const std::string& id);
// The sprite names of a toolkit collection object of the description (built from images or in its stored form), in
// record order; false when the object holds no sprite records.
bool DescribedSpriteNames(const JSONValue& objects, const std::string& id, std::vector<std::string>& outNames);
