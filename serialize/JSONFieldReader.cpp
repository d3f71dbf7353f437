// JSONFieldReader: the visitor that fills a class's fields from a JSON description, by serialized field name.
#include "serialize/JSONFieldReader.h"

#include <cstring>

#include "core/FormatString.h"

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
    const int64_t index = current.value->FindIndex(name);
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
        Fail(FormatString("%s is not a value of type %s", value.GetText().c_str(), typeName));
    else
        Fail(FormatString("expected an integer of type %s", typeName));
}

void JSONFieldReader::TransferString(std::string& data)
{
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
