// TileColliderProbe: a tile map's colliders and position queries as a script sees them.
#include "tests/e2e/sprite_probe/TileColliderProbe.h"

#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMap.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace e2e_scripts {

namespace {

// Floats go out as their bit patterns, so the test reads them back exactly.
ravlex::String* Bits(float value)
{
    // Copying the bytes keeps every bit of the float, where a conversion would round. 1.0f is
    // logged as 1065353216, and the reader turns that integer back the same way.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return ravlex::Int32ToString(bits);
}

// Joins the parts with a space after each one, the last included, so a reader should split on
// spaces and not expect a clean line end. A part that already ends in a space leaves two in a row.
ravlex::String* Line(std::initializer_list<ravlex::String*> parts)
{
    ravlex::String* line = ravlex::StringEmpty();
    for (ravlex::String* part : parts)
        line = ravlex::StringConcat({line, part, ravlex::StringNew(" ")});
    return line;
}

// Fails with the runtime's null-reference error both for a null object and for a transform that is
// not of the expected class, so callers may use the result directly.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(ravlex::NullCheck(
        ravlex::IsInstance(ravlex::NullCheck(object)->get_transform(), ravlex::ClassOf<TavixEngine::Transform>())));
}

// The instance ID of every block's collider mesh (0 without one), layer by layer.
std::vector<int32_t> ColliderMeshIds(game::TileMap* map)
{
    // An entry's position is the block's number counted through all layers: if the first layer has
    // 4 blocks, the second layer's first block is entry 4. Blocks without a mesh must still add
    // their 0, or later entries would shift.
    std::vector<int32_t> ids;
    for (game::TileLayer* layer : *ravlex::NullCheck(map->layers))
        for (game::TileBlock* block : *layer->Blocks())
            ids.push_back(block != nullptr && TavixEngine::Alive(block->colliderMesh)
                              ? block->colliderMesh->GetInstanceID()
                              : 0);
    return ids;
}

} // namespace

// Two independent jobs share this method: one report when the frame counter reaches the chosen
// frame, and the answer to every touch that begins. Both wait until the camera and the map are
// alive, and frames before that are not counted.
void TileColliderProbe::Update()
{
    if (!TavixEngine::Alive(m_Camera) || !TavixEngine::Alive(m_Map))
        return;
    // Counted before the comparison, so the first counted update is frame 1 and a report frame of
    // 1 reports at once.
    ++m_Frame;
    if (m_Frame == m_ReportFrame)
    {
        // The second body is left out while it is inactive, so before any tap the report normally
        // holds one body line.
        for (TavixEngine::GameObject* body : {m_Body, m_Second})
            if (TavixEngine::Alive(body) && body->get_activeSelf())
                TavixEngine::Debug::Log(Line({ravlex::StringNew("TileBody:"), body->get_name(),
                                              Bits(TransformOf(body)->GetPosition().y)}));
        TavixEngine::RaycastHit hit;
        // The ray starts at height 2000 and points straight down at depth 0, so the colliders to
        // be found must lie below that height and cross that plane.
        const bool struck = TavixEngine::Physics::RaycastOriginDirectionHit({m_RayX, 2000, 0}, {0, -1, 0}, &hit);
        TavixEngine::Debug::Log(Line({ravlex::StringNew("TileRay:"), ravlex::StringNew(struck ? "hit" : "miss"),
                                      Bits(hit.m_Point.y)}));
    }
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        const TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        TavixEngine::Vector3 world = m_Camera->ScreenToWorldPoint({touch.m_Position.x, touch.m_Position.y, 0});
        // The depth the camera returns is dropped, so the queries below use a point on the plane z
        // = 0 wherever the camera stands.
        world.z = 0;
        int32_t x = 0, y = 0;
        // Fills x and y as well as saying whether the point is on the map; both are logged and
        // reused below.
        const bool onMap = m_Map->TileAtPosition(world, x, y);
        ravlex::String* ids = ravlex::StringEmpty();
        // One ID per layer, in layer order. The list ends in its own space and Line adds another,
        // so two layers answering 3 and -1 give "ids 3 -1  tint".
        for (int32_t l = 0; l < m_Map->layers->Length(); ++l)
            ids = ravlex::StringConcat({ids, ravlex::Int32ToString(m_Map->TileIdAtPosition(world, l)),
                                        ravlex::StringNew(" ")});
        const TavixEngine::Color tint = m_Map->TintAtPosition(world);
        const TavixEngine::Vector3 at = m_Map->TileWorldPosition(x, y);
        TavixEngine::Debug::Log(Line({ravlex::StringNew("TileQuery:"), ravlex::StringNew(onMap ? "on" : "off"),
                                      ravlex::Int32ToString(x), ravlex::Int32ToString(y), ravlex::StringNew("ids"),
                                      ids, ravlex::StringNew("tint"), Bits(tint.r), Bits(tint.g), Bits(tint.b),
                                      Bits(tint.a), ravlex::StringNew("at"), Bits(at.x), Bits(at.y)}));
        // Only a point on the map whose first layer answers -1, the empty tile, goes on to be
        // edited. Other taps end with the query line, so tapping a tile that is already set
        // changes nothing.
        if (!onMap || m_Map->TileIdAtPosition(world, 0) != -1)
            continue;
        // The IDs must be taken before the tile is set and the map rebuilt, or there would be
        // nothing to compare with.
        const std::vector<int32_t> before = ColliderMeshIds(m_Map);
        (*m_Map->layers)[0]->SetTile(x, y, m_Sprite);
        m_Map->Rebuild();
        const std::vector<int32_t> after = ColliderMeshIds(m_Map);
        ravlex::String* rebuilt = ravlex::StringNew("TileCollider: rebuilt");
        // Entries are paired by position, which relies on the rebuild keeping the number and order
        // of blocks. With {0, 12} before and {40, 12} after, the line ends in "rebuilt 0". A mesh
        // refilled in place keeps its ID and is not listed.
        for (size_t b = 0; b < after.size(); ++b)
            if (after[b] != before[b])
                rebuilt = ravlex::StringConcat(
                    {rebuilt, ravlex::StringNew(" "), ravlex::Int32ToString(static_cast<int32_t>(b))});
        TavixEngine::Debug::Log(rebuilt);
        if (TavixEngine::Alive(m_Second))
        {
            // Placed before it is activated, so it starts from the drop point. A tile at (64, 32)
            // with offsets 16 and 100 gives (80, 132); the body keeps its own depth. A later
            // successful tap moves the same body again.
            TransformOf(m_Second)->SetPosition({at.x + m_DropX, at.y + m_DropHeight, TransformOf(m_Second)->GetPosition().z});
            m_Second->SetActive(true);
        }
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TileColliderProbe, "Assembly-CSharp.dll", "E2E", "TileColliderProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_Map, m_Body, m_Second, m_Sprite, m_ReportFrame, m_RayX, m_DropX, m_DropHeight, m_Frame);
}
