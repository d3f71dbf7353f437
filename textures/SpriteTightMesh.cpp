// SpriteTightMesh: the outline generator's mesh, rectangle and UV transform in the form a sprite stores them.
#include "textures/SpriteTightMesh.h"

#include <cmath>

namespace
{
// Builds a sprite's tight mesh by describing the job to GenerateSpriteOutline and giving it
// outputs that write straight into outMesh: the UV transform by pointer, positions and indices
// through a small adapter that replaces both vectors. The bounds come back relative to the sprite
// and are moved to texture pixels afterwards, so textureRect and its offset are written on the
// Built path alone.
class MeshInto : public SpriteMeshOutput
{
public:
    explicit MeshInto(SpriteTightMesh& mesh) : m_Mesh(mesh) {}
    void ReplaceMesh(const Vector2f* positions, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount) override
    {
        m_Mesh.positions.assign(positions, positions + vertexCount);
        m_Mesh.indices.assign(indices, indices + indexCount);
        given = true;
    }
    bool given = false;

private:
    SpriteTightMesh& m_Mesh;
};
} // namespace

SpriteTightMeshResult BuildSpriteTightMesh(const SpriteOutlineSource& sprite, const SpriteTightMeshSettings& settings,
                                           SpriteTightMesh& outMesh)
{
    SpriteOutlineDesc desc;
    desc.sprite = sprite;
    desc.alphaThreshold = settings.alphaThreshold;
    desc.detectHoles = 1;
    desc.extrude = settings.extrude;
    desc.mode = 1;
    desc.detail = settings.detail;
    MeshInto mesh(outMesh);
    Rectf bounds;
    SpriteOutlineOutputs outputs;
    outputs.mesh = &mesh;
    outputs.rect = &bounds;
    outputs.uvTransform = &outMesh.uvTransform;
    switch (GenerateSpriteOutline(desc, outputs))
    {
        case SpriteOutlineResult::NoTexture: return SpriteTightMeshResult::NoTexture;
        case SpriteOutlineResult::Unreadable: return SpriteTightMeshResult::Unreadable;
        case SpriteOutlineResult::MeshTooLarge: return SpriteTightMeshResult::MeshTooLarge;
        case SpriteOutlineResult::Done: break;
    }
    // Done does not by itself mean that a mesh arrived: the flag is set by ReplaceMesh, and
    // without that call the bounds are not used.
    if (!mesh.given)
        return SpriteTightMeshResult::Empty;
    // The outline's bounds are in pixels from the first whole pixel column and row of the sprite's rectangle.
    const float firstX = std::floor(sprite.rect.x);
    const float firstY = std::floor(sprite.rect.y);
    outMesh.textureRect = Rectf(firstX + bounds.x, firstY + bounds.y, bounds.width, bounds.height);
    // With rect.x 10.5 and bounds.x 2, firstX is 10, textureRect.x is 12 and the offset is 1.5.
    outMesh.textureRectOffset = Vector2f(outMesh.textureRect.x - sprite.rect.x, outMesh.textureRect.y - sprite.rect.y);
    return SpriteTightMeshResult::Built;
}
