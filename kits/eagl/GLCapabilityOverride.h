// GLCapabilityOverride: changes what capability queries answer, to reach branches the real driver hides.
#pragma once

#include <GLES2/gl2.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace eagl
{

// While it lives, glGetString, glGetStringi and glGetIntegerv (through eagl::gl2 and eagl::gl3) and
// GetGLProcAddress answer from the override where it has an answer, and from the driver otherwise.
// The extension list stays consistent across GL_EXTENSIONS, GL_NUM_EXTENSIONS and glGetStringi.
// One override at a time; nest it with a GLCallTracer in scopes (see there).
class GLCapabilityOverride
{
public:
    GLCapabilityOverride();
    ~GLCapabilityOverride();
    GLCapabilityOverride(const GLCapabilityOverride&) = delete;
    GLCapabilityOverride& operator=(const GLCapabilityOverride&) = delete;

    // GL_VENDOR, GL_RENDERER, GL_VERSION or GL_SHADING_LANGUAGE_VERSION.
    void SetString(GLenum name, std::string value);
    // Added names go after the driver's; a removed name is hidden even when also added.
    void AddExtension(std::string name);
    void RemoveExtension(std::string name);
    // The values glGetIntegerv(pname, ...) writes, as many as the query writes.
    void SetIntegers(GLenum pname, std::vector<GLint> values);
    // What GetGLProcAddress returns for the name (for an extension the driver lacks); null hides the driver's
    // entry point of that name.
    void SetEntryPoint(std::string name, void* function);

    // Whether the active override answers for the name, and its answer (null when hidden).
    static bool FindEntryPoint(const char* name, void** outFunction);

    // Called by the wrapped queries.
    const GLubyte* AnswerString(GLenum name);
    const GLubyte* AnswerStringAt(GLenum name, GLuint index);
    void AnswerIntegers(GLenum pname, GLint* data);

private:
    void RefreshExtensions(); // holds m_Lock

    std::mutex m_Lock;
    std::map<GLenum, std::string> m_Strings;
    std::vector<std::string> m_AddedExtensions;
    std::vector<std::string> m_RemovedExtensions;
    std::map<GLenum, std::vector<GLint>> m_Integers;
    std::map<std::string, void*> m_EntryPoints;
    std::vector<std::string> m_Extensions; // the list as answered; rebuilt only when it changes
    std::string m_ExtensionText;           // m_Extensions joined by spaces
};

} // namespace eagl
