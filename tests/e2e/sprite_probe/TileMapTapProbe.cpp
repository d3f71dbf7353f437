// TileMapTapProbe: taps that write a tile map's tiles.
#include "tests/e2e/sprite_probe/TileMapTapProbe.h"

#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMap.h"
#include "game/sprites/TileMapDefinition.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace e2e_scripts {

namespace {

// Bounds no build computes: a mesh the rebuild wrote has its own again. They hold the whole scene, so a mesh the
// rebuild left alone is still drawn until the probe gives it its own bounds back.
constexpr float kTapMarkerSize = 1.0e6f;

} // namespace

// Every touch that begins runs the whole cycle: find the tile, write it, mark all render meshes
// with impossible bounds, rebuild, then list the meshes whose mark is gone. The mark has to be set
// before the rebuild and removed after it, so these steps cannot be reordered.
void TileMapTapProbe::Update()
{
    if (!TavixEngine::Alive(m_Camera) || !TavixEngine::Alive(m_Map))
        return;
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        const TavixEngine::Vector3 world = m_Camera->ScreenToWorldPoint({touch.m_Position.x, touch.m_Position.y, 0});
        auto* mapTransform = static_cast<TavixEngine::Transform*>(
            ravlex::IsInstance(m_Map->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
        // The world point is brought into the map's own space, so the tile arithmetic below holds
        // for a map that is moved, rotated or scaled.
        const TavixEngine::Vector3 local = ravlex::NullCheck(mapTransform)->InverseTransformPoint(world);
        game::TileMapDefinition* definition = ravlex::NullCheck(m_Map->definition);
        // Floor, not a plain cast, which would round towards zero and fold the strip before the
        // origin into tile 0. With origin 0 and tile size 64, a local 130 gives 2 and a local -10
        // gives -1.
        const int32_t x = static_cast<int32_t>(std::floor((local.x - definition->tileOrigin.x) / definition->tileSize.x));
        const int32_t y = static_cast<int32_t>(std::floor((local.y - definition->tileOrigin.y) / definition->tileSize.y));
        TavixEngine::Debug::Log(ravlex::StringConcat(
            {ravlex::StringNew("TileTap: tile ("), ravlex::Int32ToString(x), ravlex::StringNew(", "), ravlex::Int32ToString(y), ravlex::StringNew(")")}));
        // The layer comes straight from the level's setting, so it must be a valid index into the
        // map's layers.
        game::TileLayer* layer = (*ravlex::NullCheck(m_Map->layers))[m_Layer];
        layer->SetTile(x, y, m_Sprite);

        TavixEngine::Bounds marker;
        marker.Construct({0, 0, 0}, {kTapMarkerSize, kTapMarkerSize, kTapMarkerSize});
        // All layers are marked, not just the written one, so a rebuild that touches more blocks
        // than the tap needed shows up in the log. Blocks without a render mesh have nothing to
        // mark.
        for (game::TileLayer* each : *m_Map->layers)
            for (game::TileBlock* block : *each->Blocks())
                if (TavixEngine::Alive(block->renderMesh))
                    block->renderMesh->SetBounds(marker);
        m_Map->Rebuild();
        // Each changed block is appended as layer:column,row, so " 0:1,2" is layer 0, block column
        // 1, block row 2. If no mesh changed, the line ends here.
        ravlex::String* rebuilt = ravlex::StringNew("TileTap: rebuilt");
        for (int32_t l = 0; l < m_Map->layers->Length(); ++l)
        {
            game::TileLayer* each = m_Map->layers->Elements()[l];
            for (int32_t by = 0; by < each->blockRows; ++by)
                for (int32_t bx = 0; bx < each->blockColumns; ++bx)
                {
                    // The mesh is fetched anew after the rebuild, so a block that got its first
                    // mesh, or a replacement, is also listed: that mesh never carried the mark.
                    TavixEngine::Mesh* mesh = each->BlockAt(bx, by)->renderMesh;
                    if (!TavixEngine::Alive(mesh))
                        continue;
                    // Bounds store half sizes, so the mark of 1000000 reads back as an extent of
                    // 500000. Both are exact in a float, which makes the direct comparison
                    // reliable. An unchanged mesh gets its real bounds recomputed, so no mark
                    // outlives the tap.
                    if (mesh->GetBounds().m_Extents.x != kTapMarkerSize / 2)
                        rebuilt = ravlex::StringConcat({rebuilt, ravlex::StringNew(" "), ravlex::Int32ToString(l), ravlex::StringNew(":"),
                                                        ravlex::Int32ToString(bx), ravlex::StringNew(","),
                                                        ravlex::Int32ToString(by)});
                    else
                        mesh->RecalculateBounds();
                }
        }
        TavixEngine::Debug::Log(rebuilt);
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TileMapTapProbe, "Assembly-CSharp.dll", "E2E", "TileMapTapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_Map, m_Layer, m_Sprite);
}
