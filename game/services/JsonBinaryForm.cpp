// JsonBinaryForm: the tree's tagged binary form (the empty leaf a bare node or placeholder writes), its reader,
// which holds every count and length to the bytes that remain and bounds the nesting, the loaders from streams,
// files, Base64 and bzip2, and the save of the compact text in the player preferences.
//
//   tag  1 byte: 1 array, 2 object, 3 text, 4 integer, 5 double, 6 boolean, 7 single
//   1    count (int32 LE), then the children
//   2    count (int32 LE), then per entry: the key (7-bit byte length, UTF-8), the value
//   3    7-bit byte length, UTF-8
//   4    int32 LE    5 double LE    6 byte 0/1    7 single LE
#include "game/services/JsonValueNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonTextNode.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/BZip2Stream.h"
#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"

#include <string>

namespace game {

namespace {

// Where the reader stands, for the errors; -1 on a stream that cannot tell.
int64_t JsonOffset(ravlex::BinaryReader* reader)
{
    ravlex::Stream* stream = reader->BaseStream();
    return stream != nullptr && stream->CanSeek() ? stream->Position() : -1;
}

[[noreturn]] void JsonRaiseBinaryError(const char* what, int64_t number, int64_t offset)
{
    const std::string message = std::string(what) + std::to_string(number) + names::kJsonAtOffset +
                                std::to_string(offset);
    ravlex::Raise<ravlex::Exception>(message.c_str());
}

// A count or length read at offset must fit the bytes left, at minBytes each. A stream that cannot tell its
// length is still safe: nothing is sized from the count, so a short stream ends the read.
void JsonCheckCount(ravlex::BinaryReader* reader, int32_t count, int32_t minBytes, const char* pastEndText,
                    int64_t offset)
{
    if (count < 0)
        JsonRaiseBinaryError(names::kJsonBinaryNegativeCount, count, offset);
    ravlex::Stream* stream = reader->BaseStream();
    if (stream == nullptr || !stream->CanSeek())
        return;
    const int64_t left = stream->Length() - stream->Position();
    if (static_cast<int64_t>(count) * minBytes > left)
        JsonRaiseBinaryError(pastEndText, count, offset);
}

ravlex::String* JsonReadText(ravlex::BinaryReader* reader)
{
    const int64_t offset = JsonOffset(reader);
    const int32_t length = reader->Read7BitEncodedInt();
    JsonCheckCount(reader, length, 1, names::kJsonBinaryLengthPastEnd, offset);
    ravlex::ArrayOf<uint8_t>* bytes = reader->ReadBytes(length);
    if (bytes->Length() != length)
        ravlex::Raise<ravlex::EndOfStreamException>("Unable to read beyond the end of the stream.");
    return ravlex::StringNewUtf16(ravlex::DecodeUtf8(bytes->Elements(), static_cast<size_t>(length)));
}

JsonValueNode* JsonReadNode(ravlex::BinaryReader* reader, int32_t depth)
{
    const int64_t tagOffset = JsonOffset(reader);
    const uint8_t tag = reader->ReadByte();
    switch (tag) {
    case 1:
    case 2: {
        if (depth >= names::kJsonDepthLimit)
            JsonRaiseBinaryError(names::kJsonBinaryTooDeep, depth + 1, tagOffset);
        const int64_t countOffset = JsonOffset(reader);
        const int32_t count = reader->ReadInt32();
        // A child takes at least its tag byte; an entry a key length byte and a tag byte.
        JsonCheckCount(reader, count, tag == 1 ? 1 : 2, names::kJsonBinaryCountPastEnd, countOffset);
        if (tag == 1) {
            auto* array = ravlex::New<JsonArrayNode>();
            for (int32_t i = 0; i < count; ++i)
                array->Add(JsonReadNode(reader, depth + 1));
            return array;
        }
        auto* object = ravlex::New<JsonObjectNode>();
        for (int32_t i = 0; i < count; ++i) {
            ravlex::String* key = JsonReadText(reader);
            object->AddWithKey(key, JsonReadNode(reader, depth + 1));
        }
        return object;
    }
    case 3: return ravlex::New<JsonTextNode>(JsonReadText(reader));
    case 4: return ravlex::New<JsonTextNode>(reader->ReadInt32());
    case 5: return ravlex::New<JsonTextNode>(reader->ReadDouble());
    case 6: return ravlex::New<JsonTextNode>(reader->ReadBoolean());
    case 7: return ravlex::New<JsonTextNode>(reader->ReadSingle());
    default: {
        const std::string message = std::string(names::UnknownTagMessage) + std::to_string(tag);
        ravlex::Raise<ravlex::Exception>(message.c_str());
    }
    }
}

// The file, closed on every path, read through the loader given.
JsonValueNode* JsonLoadFile(ravlex::String* path, JsonValueNode* (*load)(ravlex::Stream*))
{
    auto* file = ravlex::New<ravlex::FileStream>(path, ravlex::FileMode::Open, ravlex::FileAccess::Read);
    try {
        JsonValueNode* node = load(file);
        file->Close();
        return node;
    } catch (...) {
        file->Close();
        throw;
    }
}

ravlex::Stream* JsonBase64Stream(ravlex::String* text)
{
    return ravlex::New<ravlex::MemoryStream>(ravlex::Convert::FromBase64String(text), false);
}

} // namespace

void JsonValueNode::WriteBinary(ravlex::BinaryWriter* writer)
{
    // An empty text leaf: writing nothing here would leave a container counting a node that never follows.
    writer->Write(static_cast<uint8_t>(3));
    writer->Write(ravlex::StringEmpty());
}

void JsonValueNode::SaveToStream(ravlex::Stream* stream)
{
    WriteBinary(ravlex::New<ravlex::BinaryWriter>(stream));
}

JsonValueNode* JsonValueNode::ReadBinary(ravlex::BinaryReader* reader)
{
    return JsonReadNode(ravlex::NullCheck(reader), 0);
}

JsonValueNode* JsonValueNode::LoadFromStream(ravlex::Stream* stream)
{
    auto* reader = ravlex::New<ravlex::BinaryReader>(stream);
    try {
        JsonValueNode* node = ReadBinary(reader);
        reader->Close();
        return node;
    } catch (...) {
        reader->Close();
        throw;
    }
}

JsonValueNode* JsonValueNode::LoadFromFile(ravlex::String* path)
{
    return JsonLoadFile(path, &LoadFromStream);
}

JsonValueNode* JsonValueNode::LoadFromBase64(ravlex::String* text)
{
    return LoadFromStream(JsonBase64Stream(text));
}

JsonValueNode* JsonValueNode::LoadFromCompressedStream(ravlex::Stream* stream)
{
    return LoadFromStream(ravlex::New<ravlex::BZip2Stream>(stream));
}

JsonValueNode* JsonValueNode::LoadFromCompressedFile(ravlex::String* path)
{
    return JsonLoadFile(path, &LoadFromCompressedStream);
}

JsonValueNode* JsonValueNode::LoadFromCompressedBase64(ravlex::String* text)
{
    return LoadFromCompressedStream(JsonBase64Stream(text));
}

void JsonValueNode::SaveToPreferences(ravlex::String* key)
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(key, ToString());
}

} // namespace game
