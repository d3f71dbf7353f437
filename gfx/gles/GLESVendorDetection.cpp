// GLESVendorDetection: identification strings, limits, vendor flags and debug switches of the running driver.
#include "gfx/gles/GLESVendorDetection.h"

#include "core/Log.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

#include <optional>

namespace
{
// Null until a context gave a list; a copy, as the driver's text dies with its context.
std::optional<std::string> s_ExtensionList;

// GetString gives null when no context is current or the name is not accepted, and a std::string
// must not be built from null, so that case becomes a fixed text. The result is a copy and
// outlives the context.
std::string GLStringOrUnknown(GLenum name)
{
    const GLubyte* text = eagl::gl2.GetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("<unknown>");
}

GLint GetInteger(GLenum name)
{
    // A failed GetIntegerv leaves its output untouched, so a limit the driver does not know reads
    // as 0 and not as a stray stack value.
    GLint value = 0;
    eagl::gl2.GetIntegerv(name, &value);
    return value;
}
} // namespace

bool QueryGLESExtension(const char* name)
{
    if (!s_ExtensionList)
    {
        const GLubyte* text = eagl::gl2.GetString(GL_EXTENSIONS);
        if (text == nullptr)
            return false;
        s_ExtensionList = std::string(reinterpret_cast<const char*>(text));
    }
    // One extension name can begin another, as GL_OES_texture_float begins
    // GL_OES_texture_float_linear, so a plain substring search would answer true for the shorter
    // name when the driver lists the longer one alone.
    return FindWholeWord(s_ExtensionList->c_str(), name);
}

void ForgetGLExtensionList()
{
    s_ExtensionList.reset();
}

std::string ParseGLESDriverVersion(const std::string& versionString)
{
    // Words are separated by single spaces.
    size_t wordStart = 0;
    // Each round checks one word and moves wordStart behind the space that ends it. For "OpenGL ES
    // 3.2 build 7" the three words end at 6, 9 and 13, wordStart finishes at 14 and the result is
    // "build 7".
    for (int word = 0; word < 3; ++word)
    {
        const size_t wordEnd = versionString.find(' ', wordStart);
        const std::string_view text =
            std::string_view(versionString).substr(wordStart, wordEnd == std::string::npos ? std::string::npos
                                                                                           : wordEnd - wordStart);
        // The first two words are compared by their beginning, so "ES-CM" passes as the second
        // word; the third needs a leading digit.
        const bool fits = word == 0   ? text.starts_with("OpenGL")
                          : word == 1 ? text.starts_with("ES")
                                      : !text.empty() && text[0] >= '0' && text[0] <= '9';
        // A text that stops at one of the three words has no driver part: "OpenGL ES 2.0" finds no
        // space after "2.0" and gives "n/a".
        if (!fits || wordEnd == std::string::npos)
            return "n/a";
        wordStart = wordEnd + 1;
    }
    return versionString.substr(wordStart);
}

void DetectGLESRendererAndLimits(GraphicsCaps& caps)
{
    caps.rendererName = GLStringOrUnknown(GL_RENDERER);
    caps.vendorName = GLStringOrUnknown(GL_VENDOR);
    caps.versionString = GLStringOrUnknown(GL_VERSION);
    // Needs versionString filled first. If that query failed, its "<unknown>" does not start with
    // "OpenGL" and the driver version becomes "n/a".
    caps.driverVersion = ParseGLESDriverVersion(caps.versionString);
    caps.reportedVersion = caps.versionString;
    caps.videoMemoryMB = EstimateVideoMemoryMB(QueryPhysicalMemoryForCaps());

    caps.maxVertexAttribs = GetInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.maxVaryingVectors = GetInteger(GL_MAX_VARYING_VECTORS);
    caps.maxVertexTextureUnits = GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // An enumerant chosen before this call is kept; 0 means that none was chosen.
    if (caps.maxSamplesQuery == 0)
        caps.maxSamplesQuery = GL_MAX_SAMPLES_EXT; // the same enumerant as the 3.0 core's GL_MAX_SAMPLES
    // Without multisample buffers the query is skipped and maxSamples keeps the value it came
    // with.
    if (caps.hasMultisampleBuffers)
        caps.maxSamples = GetInteger(static_cast<GLenum>(caps.maxSamplesQuery));

    const std::string& renderer = caps.rendererName;
    caps.isPowerVR = renderer.find("PowerVR") != std::string::npos;
    caps.isMali = renderer.find("Mali") != std::string::npos;
    caps.isAdreno = renderer.find("Adreno") != std::string::npos;
    caps.isTegra = renderer.find("Tegra") != std::string::npos;
    caps.isIntel = renderer.find("Intel") != std::string::npos;
    caps.isVivante = renderer.find("Vivante") != std::string::npos;
    // Every device takes the PowerVR paths.
    caps.isPowerVR = true;
    caps.clearsDiscardedSurfaces = true;

    const GLESExtensionFunctions& gles = ActiveGLESExtensions();
    // The list and the loaded pointers are both checked, since a driver can name an extension
    // whose entry points did not load, and a call through such a pointer would crash.
    caps.hasDebugMarkers =
        QueryGLESExtension("GL_EXT_debug_marker") && gles.PushGroupMarker != nullptr && gles.PopGroupMarker != nullptr;
    caps.hasAlphaTestQCOM = QueryGLESExtension("GL_QCOM_alpha_test") && gles.AlphaFuncQCOM != nullptr;
    caps.hasKHRDebug = QueryGLESExtension("GL_KHR_debug") && gles.DebugMessageControl != nullptr &&
                       gles.DebugMessageCallback != nullptr;
    caps.bufferUploadSwitch = false;
    caps.forcesDynamicBufferObjects = false;

    const GLubyte* extensions = eagl::gl2.GetString(GL_EXTENSIONS);
    // Driver texts are arguments, never the format.
    ConsolePrintf("Renderer: %s\n", caps.rendererName.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorName.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    if (extensions != nullptr)
        ConsolePrintLines(reinterpret_cast<const char*>(extensions), -1);
    else
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
}
