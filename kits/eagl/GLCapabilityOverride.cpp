// GLCapabilityOverride: changes what capability queries answer, to reach branches the real driver hides.
#include "kits/eagl/GLCapabilityOverride.h"

#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace eagl
{
namespace
{

// Puts three wrappers into gl2 and gl3 that pass string, indexed string and integer queries to the
// active override. Each answer method looks at the override's own values first and otherwise calls
// the saved entry. Once an extension has been added or removed, RefreshExtensions merges the
// driver's list with the changes, so the text, the count and the indexed names come from one list.
// Entry point lookups do not use the tables: FindEntryPoint serves them from a map. The object's
// mutex guards the values, while the constructor and destructor set the globals.
GLCapabilityOverride* gActiveOverride = nullptr;

// The entries the override replaced; unanswered queries go on to them.
decltype(GLES2Functions::GetString) gOverriddenGetString = nullptr;
decltype(GLES2Functions::GetIntegerv) gOverriddenGetIntegerv = nullptr;
decltype(GLES3Functions::GetStringi) gOverriddenGetStringi = nullptr;

const GLubyte* GL_APIENTRY OverrideGetString(GLenum name)
{
    return gActiveOverride->AnswerString(name);
}

const GLubyte* GL_APIENTRY OverrideGetStringi(GLenum name, GLuint index)
{
    return gActiveOverride->AnswerStringAt(name, index);
}

void GL_APIENTRY OverrideGetIntegerv(GLenum pname, GLint* data)
{
    gActiveOverride->AnswerIntegers(pname, data);
}

// Asked of EGL, so the check itself makes no GL call a tracer would see.
bool HasCurrentGLContext()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// The pointer is the string's own buffer, so it holds only until that string changes or is
// destroyed.
const GLubyte* AsGLString(const std::string& text)
{
    return reinterpret_cast<const GLubyte*>(text.c_str());
}

} // namespace

GLCapabilityOverride::GLCapabilityOverride()
{
    assert(gActiveOverride == nullptr && "one GLCapabilityOverride at a time");
    gActiveOverride = this;
    gOverriddenGetString = gl2.GetString;
    gOverriddenGetIntegerv = gl2.GetIntegerv;
    gOverriddenGetStringi = gl3.GetStringi;
    // The wrappers use gActiveOverride and the saved entries without a null check, so both are set
    // before the first wrapper goes in; the destructor undoes this in reverse.
    gl2.GetString = &OverrideGetString;
    gl2.GetIntegerv = &OverrideGetIntegerv;
    gl3.GetStringi = &OverrideGetStringi;
}

GLCapabilityOverride::~GLCapabilityOverride()
{
    gl2.GetString = gOverriddenGetString;
    gl2.GetIntegerv = gOverriddenGetIntegerv;
    gl3.GetStringi = gOverriddenGetStringi;
    gActiveOverride = nullptr;
}

void GLCapabilityOverride::SetString(GLenum name, std::string value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Replacing a value ends the pointers handed out for that name; those for other names hold, as
    // map nodes do not move.
    m_Strings[name] = std::move(value);
}

void GLCapabilityOverride::AddExtension(std::string name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_AddedExtensions.push_back(std::move(name));
}

void GLCapabilityOverride::RemoveExtension(std::string name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_RemovedExtensions.push_back(std::move(name));
}

void GLCapabilityOverride::SetIntegers(GLenum pname, std::vector<GLint> values)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Integers[pname] = std::move(values);
}

void GLCapabilityOverride::SetEntryPoint(std::string name, void* function)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_EntryPoints[std::move(name)] = function;
}

// The result and the pointer answer different questions: true with a null pointer means hidden,
// false means the override has no say and outFunction is left as it was.
bool GLCapabilityOverride::FindEntryPoint(const char* name, void** outFunction)
{
    if (gActiveOverride == nullptr || name == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(gActiveOverride->m_Lock);
    auto found = gActiveOverride->m_EntryPoints.find(name);
    if (found == gActiveOverride->m_EntryPoints.end())
        return false;
    *outFunction = found->second;
    return true;
}

// Driver names "A B C" with B removed and D and A added give "A C D": removal filters both
// sources, and an added name already in the list is skipped.
void GLCapabilityOverride::RefreshExtensions()
{
    const char* driverText = reinterpret_cast<const char*>(gOverriddenGetString(GL_EXTENSIONS));
    if (driverText == nullptr)
        driverText = "";
    auto isRemoved = [this](const std::string& name)
    { return std::find(m_RemovedExtensions.begin(), m_RemovedExtensions.end(), name) != m_RemovedExtensions.end(); };
    std::vector<std::string> names;
    const char* cursor = driverText;
    while (*cursor != '\0')
    {
        const char* end = std::strchr(cursor, ' ');
        if (end == nullptr)
            end = cursor + std::strlen(cursor);
        std::string name(cursor, end);
        // Leading or doubled spaces give empty names, which are dropped here.
        if (!name.empty() && !isRemoved(name))
            names.push_back(std::move(name));
        cursor = *end == ' ' ? end + 1 : end;
    }
    for (const std::string& added : m_AddedExtensions)
    {
        if (!isRemoved(added) && std::find(names.begin(), names.end(), added) == names.end())
            names.push_back(added);
    }
    // Pointers handed out before stay valid while the answer does not change.
    if (names == m_Extensions)
        return;
    m_Extensions = std::move(names);
    m_ExtensionText.clear();
    for (const std::string& name : m_Extensions)
    {
        if (!m_ExtensionText.empty())
            m_ExtensionText += ' ';
        m_ExtensionText += name;
    }
}

const GLubyte* GLCapabilityOverride::AnswerString(GLenum name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (auto found = m_Strings.find(name); found != m_Strings.end())
        return AsGLString(found->second);
    if (name != GL_EXTENSIONS || (m_AddedExtensions.empty() && m_RemovedExtensions.empty()))
        return gOverriddenGetString(name);
    if (!HasCurrentGLContext())
        return nullptr; // no current context, so no extensions
    RefreshExtensions();
    return AsGLString(m_ExtensionText);
}

const GLubyte* GLCapabilityOverride::AnswerStringAt(GLenum name, GLuint index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (name != GL_EXTENSIONS || (m_AddedExtensions.empty() && m_RemovedExtensions.empty()))
        return gOverriddenGetStringi(name, index);
    if (!HasCurrentGLContext())
        return nullptr;
    RefreshExtensions();
    // Passing index itself would not do: if the driver has 10 names and 2 are hidden, index 8 is
    // past the end here but valid to the driver, which would return a name.
    if (index >= m_Extensions.size())
        return gOverriddenGetStringi(name, ~0u); // let the driver raise GL_INVALID_VALUE
    return AsGLString(m_Extensions[index]);
}

void GLCapabilityOverride::AnswerIntegers(GLenum pname, GLint* data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (auto found = m_Integers.find(pname); found != m_Integers.end())
    {
        // Writes as many values as were set, so data must have room for them all; an empty set
        // leaves data untouched.
        std::copy(found->second.begin(), found->second.end(), data);
        return;
    }
    if (pname == GL_NUM_EXTENSIONS && !(m_AddedExtensions.empty() && m_RemovedExtensions.empty()) &&
        HasCurrentGLContext())
    {
        RefreshExtensions();
        *data = static_cast<GLint>(m_Extensions.size());
        return;
    }
    gOverriddenGetIntegerv(pname, data);
}

} // namespace eagl
