// VBO: base of a device's vertex buffer, linked into the device's list of owned buffers.
#pragma once

#include <cstdint>

class VBO;

// The link pair each owned resource carries; a list head is a link joined to itself.
struct GfxResourceLink
{
    GfxResourceLink* previous = nullptr;
    GfxResourceLink* next = nullptr;
    VBO* owner = nullptr;          // the buffer carrying this link; null for a list head
    bool IsLinked() const { return next != nullptr; }
};

class VBO
{
public:
    virtual ~VBO() = default;
    // Give up and rebuild the GPU copy (context loss, recreation).
    virtual void UnloadSourceVertices() = 0;
    virtual void ReloadSourceVertices() = 0;
    // Vertex memory to write the whole buffer into, or null when it cannot be mapped; Unmap hands it back.
    virtual void* MapVertexStream() = 0;
    virtual void UnmapVertexStream() = 0;

    VBO() { ownedLink.owner = this; }
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    GfxResourceLink ownedLink;   // the device's owned-buffer list
};
