// ContentReader: reads the members of a generator description, keeping the first fault with the file and member.
#pragma once

#include "serialize/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content {

// 8-bit straight (not premultiplied) colour.
struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Rgba&) const = default;
};

// Descriptions are hand-written text; anything larger is not one.
constexpr size_t kMaxDescriptionBytes = 16u << 20;

// "images[2].shapes[0]": where a member sits, for messages.
std::string MemberPath(const std::string& parent, std::string_view key);
std::string ElementPath(const std::string& parent, size_t index);

// Every read names its member by path and leaves the value as it was when the member is absent and optional. The
// first fault is kept ("FILE: images[0].width: ..."); every later read answers false without looking.
class ContentReader {
public:
    explicit ContentReader(std::string fileName) : fileName(std::move(fileName)) {}

    // Parses the whole text as one JSON object.
    bool Parse(std::string_view text, JSONValue& outDocument);
    // Keeps the fault unless one is kept already; always false.
    bool Fail(const std::string& path, const std::string& what);
    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const std::string& FileName() const { return fileName; }

    // The value at path must be an object holding only the given keys (a misspelt member would otherwise be
    // ignored without a word).
    bool ObjectWithMembers(const JSONValue& value, const std::string& path, std::initializer_list<const char*> keys);
    // The member's value when present; when absent, null (and a fault when required).
    const JSONValue* Member(const JSONValue& object, const std::string& path, const char* key, bool required);
    // An array member of at most maxCount elements; null when absent (a fault when required) or faulty.
    const JSONValue* Array(const JSONValue& object, const std::string& path, const char* key, size_t maxCount,
                           bool required);
    // A finite number in [min, max].
    bool Number(const JSONValue& object, const std::string& path, const char* key, double min, double max,
                double& inOutValue, bool required = false);
    bool NumberValue(const JSONValue& value, const std::string& path, double min, double max, double& outValue);
    // An integer literal in [min, max].
    bool Integer(const JSONValue& object, const std::string& path, const char* key, int64_t min, int64_t max,
                 int64_t& inOutValue, bool required = false);
    bool Text(const JSONValue& object, const std::string& path, const char* key, std::string& inOutValue,
              bool required = false);
    // "#RRGGBB" or "#RRGGBBAA".
    bool Colour(const JSONValue& object, const std::string& path, const char* key, Rgba& inOutValue,
                bool required = false);
    // A name that becomes a file name in the output folder: letters, digits, '_', '-', '@' and '.', not starting with
    // '.', at most 100 characters, so no description can write outside the folder. With inFolders, a path of such
    // names joined by '/' (a resource path such as "Sounds/StepA"), at most 200 characters.
    bool OutputName(const JSONValue& object, const std::string& path, const char* key, std::string& outValue,
                    bool inFolders = false);
    // One of the choices; the fault lists them.
    bool Choice(const JSONValue& object, const std::string& path, const char* key,
                std::initializer_list<const char*> choices, std::string& inOutValue, bool required = false);

private:
    std::string fileName;
    std::string error;
    std::vector<std::string> overflows;  // literals past the double range, with their places, in text order
};

// A description's one member: a list of entries, each with a "name" no other entry has. readEntry(value, path,
// outEntry) reads one; false with the fault kept in the reader.
template <class Entry, class ReadEntry>
bool ReadNamedEntries(std::string_view text, ContentReader& reader, const char* key, size_t maxCount,
                      ReadEntry readEntry, std::vector<Entry>& outEntries)
{
    JSONValue document;
    if (!reader.Parse(text, document) || !reader.ObjectWithMembers(document, "", {key}))
        return false;
    const JSONValue* entries = reader.Array(document, "", key, maxCount, true);
    if (entries == nullptr)
        return false;
    for (size_t i = 0; i < entries->Size(); ++i)
    {
        Entry entry;
        const std::string path = ElementPath(key, i);
        if (!readEntry((*entries)[i], path, entry))
            return false;
        for (size_t j = 0; j < outEntries.size(); ++j)
            if (outEntries[j].name == entry.name)
                return reader.Fail(MemberPath(path, "name"), "'" + entry.name + "' is also the name of " +
                                                             ElementPath(key, j));
        outEntries.push_back(std::move(entry));
    }
    return true;
}

// Reads a description file whole (at most kMaxDescriptionBytes); false with the fault in outError.
bool ReadDescriptionFile(const std::string& path, std::string& outText, std::string& outError);

} // namespace content
