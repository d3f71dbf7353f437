// DataSpriteCollection: the sprite-collection form of a description: images packed into one atlas texture, a
// material drawing it, and the toolkit collection's fields (one sprite record per image) filled by their names.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class JSONValue;
struct DescribedImage;

// Takes each "spriteCollection" member off its MonoBehaviour, decodes and packs its images (found inside the
// folder), adds the atlas Texture2D and the Material to the document's objects, and writes the collection's fields
// into the object's "fields". The atlas's pixels go into outImages, filled once the description is loaded. False
// with the object's place and, where one is at fault, the image's path.
bool TakeDescribedSpriteCollections(JSONValue& document, const std::string& folder,
                                    std::vector<DescribedImage>& outImages, std::string& outError);

// The objects a form adds for pixels it made, shared by the atlas and glyph-sheet forms: a Texture2D of RGBA32
// pixels, point-sampled and clamped without mip levels, so each region shows its own pixels only; and a Material
// drawing (property name, texture id) slots with the shader reference as written.
JSONValue PointSampledTextureObject(const std::string& id, const std::string& name);
JSONValue TextureMaterialObject(const std::string& id, const std::string& name, const JSONValue& shader,
                                const std::vector<std::pair<std::string, std::string>>& slots);
