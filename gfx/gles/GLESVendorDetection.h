// GLESVendorDetection: the driver's identification, a few limits, the vendor flags and the debug switches, and
// the extension check every capability decision goes through.
#pragma once

#include <string>

struct GraphicsCaps;

// Whether GL_EXTENSIONS names the extension as a whole word (the capability fills' check; the shell asks the
// player bridge's QueryGLExtension, which reads the list afresh). The list is fetched once and kept; a null list
// answers false and is asked for again next time.
bool QueryGLESExtension(const char* name);
// Forgets the kept list; each capability fill starts with it, so a device made on another context reads that
// context's list.
void ForgetGLExtensionList();

// The words after "OpenGL", "ES" and a word beginning with a digit; "n/a" for a text of any other shape.
std::string ParseGLESDriverVersion(const std::string& versionString);

// Run by both capability fills after the extension table is loaded; prints the identification lines.
void DetectGLESRendererAndLimits(GraphicsCaps& caps);
