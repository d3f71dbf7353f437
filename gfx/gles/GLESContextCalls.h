// GLESContextCalls: what the OpenGL ES devices need of the platform's GL context, installed at start-up.
#pragma once

struct GLESContextCalls
{
    // Makes the main display's context current and gives the screen its size; false without a context.
    bool (*prepareContext)(int rendererKind) = nullptr;
    void (*makeMainContextCurrent)() = nullptr;
    void (*clearCurrentContext)() = nullptr;
    // Null answers: always valid, never recreated.
    bool (*isContextValid)() = nullptr;
    bool (*queryContextRecreated)(bool* outRecreated) = nullptr;
    void (*shutdownContext)() = nullptr;
};

void SetGLESContextCalls(const GLESContextCalls& calls);
const GLESContextCalls& GetGLESContextCalls();

// Run by both device factories: the platform's context is made current first. False (no device) when there is
// no current context afterwards, or one of an API below the one asked for.
bool PrepareDeviceGLContext(int rendererKind, int minimumAPI);
