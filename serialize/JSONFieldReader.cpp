// JSONFieldReader: the visitor that fills a class's fields from a JSON description, by serialized field name.
#include "serialize/JSONFieldReader.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/FormatString.h"
#include "serialize/FieldRenames.h"

JSONFieldReader::JSONFieldReader(const JSONValue& fields, JSONReferenceResolver* resolver) : m_Resolver(resolver)
{
    Frame root;
    root.value = &fields;
    root.usedMembers.assign(fields.IsObject() ? fields.Size() : 0, false);
    m_Frames.push_back(std::move(root));
    if (!fields.IsObject())
        Fail("expected an object of fields");
}

bool JSONFieldReader::EnterMember(const char* name)
{
    if (!Ok())
        return false;
    Frame& current = m_Frames.back();
    if (!current.value->IsObject())
    {
        Fail("expected an object");
        return false;
    }
    int64_t index = current.value->FindIndex(name);
    if (index < 0 && m_Frames.size() == 1 && m_RenamedFieldsClass != nullptr)
    {
        if (const auto* oldNames = GetFieldRenames(m_RenamedFieldsClass, name))
            for (auto oldName = oldNames->begin(); oldName != oldNames->end() && index < 0; ++oldName)
                index = current.value->FindIndex(*oldName);
    }
    if (index < 0)
        return false;
    current.usedMembers[static_cast<size_t>(index)] = true;
    Frame member;
    member.value = &(*current.value)[static_cast<size_t>(index)];
    member.usedMembers.assign(member.value->IsObject() ? member.value->Size() : 0, false);
    member.path = current.path.empty() ? std::string(name) : current.path + "." + name;
    m_Frames.push_back(std::move(member));
    return true;
}

void JSONFieldReader::EnterElement(const JSONValue& element, size_t index)
{
    Frame frame;
    frame.value = &element;
    frame.usedMembers.assign(element.IsObject() ? element.Size() : 0, false);
    frame.path = FormatString("%s[%zu]", m_Frames.back().path.c_str(), index);
    m_Frames.push_back(std::move(frame));
}

void JSONFieldReader::LeaveValue()
{
    CheckMembersUsed(m_Frames.back());
    m_Frames.pop_back();
}

std::vector<size_t> JSONFieldReader::GetUnusedRootMembers() const
{
    std::vector<size_t> unused;
    const Frame& root = m_Frames.front();
    for (size_t i = 0; i < root.usedMembers.size(); ++i)
        if (!root.usedMembers[i])
            unused.push_back(i);
    return unused;
}

void JSONFieldReader::CheckMembersUsed(const Frame& frame)
{
    if (!Ok() || frame.takenWhole || !frame.value->IsObject())
        return;
    for (size_t i = 0; i < frame.usedMembers.size(); ++i)
    {
        if (frame.usedMembers[i])
            continue;
        const std::string& key = frame.value->KeyAt(i);
        m_Error = FormatString("%s%s%s: no such field", frame.path.c_str(), frame.path.empty() ? "" : ".", key.c_str());
        return;
    }
}

bool JSONFieldReader::ExpectCurrent(JSONKind kind, const char* what)
{
    if (!Ok())
        return false;
    Frame& current = m_Frames.back();
    current.takenWhole = true;
    if (current.value->GetKind() != kind)
    {
        Fail(what);
        return false;
    }
    return true;
}

void JSONFieldReader::Fail(const std::string& what)
{
    if (!Ok())
        return;
    const std::string& path = m_Frames.back().path;
    m_Error = path.empty() ? what : path + ": " + what;
    m_Frames.back().takenWhole = true;
}

void JSONFieldReader::FailRange(const JSONValue& value, const char* typeName)
{
    if (value.IsNumber())
        Fail(FormatString("%s is not a value of type %s", JSONNumberForMessage(value).c_str(), typeName));
    else
        Fail(FormatString("expected an integer of type %s", typeName));
}

void JSONFieldReader::TransferString(std::string& data)
{
    if (!Ok())
        return;
    if (m_Frames.back().value->IsObject())
    {
        TransferStringFromTextFile(data);
        return;
    }
    if (ExpectCurrent(JSONKind::String, "expected a string"))
        data = m_Frames.back().value->GetText();
}


bool JSONFieldReader::ResolveReference(InstanceID& outInstanceID, int32_t referencedClassID)
{
    if (!Ok())
        return false;
    Frame& current = m_Frames.back();
    current.takenWhole = true;
    std::string reason = "references need a description to resolve them";
    if (m_Resolver == nullptr || !m_Resolver->ResolveReference(*current.value, outInstanceID, reason))
    {
        Fail(reason);
        return false;
    }
    if (outInstanceID != 0 && !m_Resolver->CheckReferencedClass(outInstanceID, referencedClassID, reason))
    {
        Fail(reason);
        outInstanceID = 0;
        return false;
    }
    return true;
}

void JSONFieldReader::TypelessDataSize(uint32_t& outSize, const char* name, uint32_t)
{
    outSize = 0;
    m_PendingTypeless.clear();
    if (!EnterMember(name))
        return;
    if (ExpectCurrent(JSONKind::Array, "expected an array of bytes"))
    {
        const JSONValue& array = *m_Frames.back().value;
        for (size_t i = 0; i < array.Size() && Ok(); ++i)
        {
            uint64_t byte = 0;
            if (!array[i].GetUnsigned(byte) || byte > 255)
                Fail(FormatString("element %zu is not a byte value", i));
            m_PendingTypeless.push_back(static_cast<uint8_t>(byte));
        }
    }
    LeaveValue();
    if (Ok())
        outSize = static_cast<uint32_t>(m_PendingTypeless.size());
}

void JSONFieldReader::TypelessDataBytes(uint32_t size, void* destination)
{
    if (destination != nullptr && size != 0 && size <= m_PendingTypeless.size())
        memcpy(destination, m_PendingTypeless.data(), size);
    m_PendingTypeless.clear();
}

namespace
{
// The bytes [offset, offset + size) of a file, or all of it when size is UINT64_MAX; false with a reason.
bool JSONReadDataFile(const std::string& path, uint64_t offset, uint64_t size, ResourceBytes& outBytes,
                      std::string& outError)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        outError = "cannot open \"" + path + "\"";
        return false;
    }
    bool ok = fseeko(file, 0, SEEK_END) == 0;
    const int64_t length = ok ? static_cast<int64_t>(ftello(file)) : -1;
    if (size == UINT64_MAX && length >= 0 && static_cast<uint64_t>(length) >= offset)
        size = static_cast<uint64_t>(length) - offset;
    if (length < 0 || offset > static_cast<uint64_t>(length) || size > static_cast<uint64_t>(length) - offset)
        outError = FormatString("\"%s\" holds %lld bytes, not %llu from offset %llu", path.c_str(),
                                static_cast<long long>(length), static_cast<unsigned long long>(size),
                                static_cast<unsigned long long>(offset));
    else if (size > UINT32_MAX)
        outError = FormatString("\"%s\" is too large for a byte array", path.c_str());
    else if (size != 0 && outBytes.Allocate(static_cast<uint32_t>(size)) == nullptr)
        outError = "no memory for the bytes of \"" + path + "\"";
    else if (size != 0 && (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
                           fread(outBytes.Data(), 1, size, file) != size))
        outError = "cannot read \"" + path + "\"";
    else if (size == 0)
        outBytes.Clear();
    fclose(file);
    return outError.empty();
}
} // namespace

void JSONFieldReader::TransferResourceBytes(ResourceBytes& data)
{
    if (!Ok() || !ExpectCurrent(JSONKind::Object, "expected {\"file\": PATH} or {\"bytes\": [...]}"))
        return;
    Frame& current = m_Frames.back();
    current.takenWhole = true;
    const JSONValue& value = *current.value;
    for (size_t i = 0; i < value.Size(); ++i)
        if (value.KeyAt(i) != "file" && value.KeyAt(i) != "offset" && value.KeyAt(i) != "size" &&
            value.KeyAt(i) != "bytes")
            return Fail("unknown member \"" + value.KeyAt(i) + "\"");
    if (const JSONValue* bytes = value.Find("bytes"))
    {
        if (!bytes->IsArray())
            return Fail("bytes: expected an array of bytes");
        std::vector<uint8_t> read;
        for (size_t i = 0; i < bytes->Size(); ++i)
        {
            uint64_t byte = 0;
            if (!(*bytes)[i].GetUnsigned(byte) || byte > 255)
                return Fail(FormatString("bytes: element %zu is not a byte value", i));
            read.push_back(static_cast<uint8_t>(byte));
        }
        data.Assign(read.data(), static_cast<uint32_t>(read.size()));
        return;
    }
    const JSONValue* file = value.Find("file");
    if (file == nullptr || !file->IsString())
        return Fail("file: expected a path");
    uint64_t offset = 0;
    uint64_t size = UINT64_MAX;
    const JSONValue* offsetValue = value.Find("offset");
    const JSONValue* sizeValue = value.Find("size");
    if ((offsetValue != nullptr && !offsetValue->GetUnsigned(offset)) ||
        (sizeValue != nullptr && !sizeValue->GetUnsigned(size)))
        return Fail("offset and size: expected numbers of bytes");
    // Data files lie in the description's folder or below it: a description names no file elsewhere.
    std::string path = file->GetText();
    if (path.empty() || path[0] == '/' || path == ".." || path.rfind("../", 0) == 0 ||
        path.find("/../") != std::string::npos || (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
        return Fail("file: \"" + path + "\" is not a path inside the description's folder");
    if (!m_DataFileFolder.empty())
        path = m_DataFileFolder + "/" + path;
    std::string error;
    if (!JSONReadDataFile(path, offset, size, data, error))
        Fail(error);
}

void JSONFieldReader::TransferStringFromTextFile(std::string& data)
{
    Frame& current = m_Frames.back();
    current.takenWhole = true;
    const JSONValue& value = *current.value;
    const JSONValue* file = value.Find("textFile");
    if (value.Size() != 1 || file == nullptr || !file->IsString())
        return Fail("expected a string or {\"textFile\": PATH}");
    // The file lies in the description's folder or below it, after links are followed: a description reads no
    // file elsewhere.
    const std::string path = file->GetText();
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::canonical(m_DataFileFolder.empty() ? std::string(".") : m_DataFileFolder, error);
    std::filesystem::path resolved;
    if (!error && !path.empty() && path[0] != '/')
        resolved = std::filesystem::canonical(folder / path, error);
    const std::string folderText = folder.string() + (folder.string().back() == '/' ? "" : "/");
    if (path.empty() || path[0] == '/' || error || resolved.string().compare(0, folderText.size(), folderText) != 0)
        return Fail("textFile: \"" + path + "\" is not a file inside the description's folder");
    if (!std::filesystem::is_regular_file(resolved, error))
        return Fail("textFile: \"" + path + "\" is not a regular file");
    ResourceBytes bytes;
    std::string reason;
    if (!JSONReadDataFile(resolved.string(), 0, UINT64_MAX, bytes, reason))
        return Fail("textFile: " + reason);
    data.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}
