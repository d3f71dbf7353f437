// Meshes, textures, materials and text assets from script code: the script-side classes over the render stack's
// bindings, with the engine's own checks behind them, as a script sees them (log lines, exceptions, stored values).
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderScriptBindings.h"
#include "player/tests/script/RenderComponentScriptFixture.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Texture.h"
#include "scripting/tests/InternalCallNameFixture.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Texture2D.h"

#include "core/AABB.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/DestroyObject.h"
#include "player/EngineRegistration.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TavixEngine::Color;
using TavixEngine::Vector3;

// Two classes often share a name here: TavixEngine::Mesh is the script object, ::Mesh the engine
// object behind it. The tests edit through the first and check the result on the second, which
// Native reaches.
class RenderScriptApiTest : public RenderComponentScriptTest
{
protected:
    // A script-made mesh holding a quad: four vertices, two triangles in one sub-mesh.
    TavixEngine::Mesh* NewQuadMesh()
    {
        // New makes the script object alone; it has no engine object until Construct has run.
        auto* mesh = ravlex::New<TavixEngine::Mesh>();
        mesh->Construct();
        // The vertices go in first because triangle indices are checked against the vertex count:
        // index 3 needs four vertices to be there.
        mesh->set_vertices(Positions(4));
        mesh->set_triangles(Indices({0, 1, 2, 0, 2, 3}));
        return mesh;
    }

    // Follows the cached pointer without a check, so the script object must have been constructed
    // and its engine object must still be alive.
    static ::Mesh& Native(TavixEngine::Mesh* mesh) { return *static_cast<::Mesh*>(mesh->m_CachedPtr); }
    static Texture2D& Native(TavixEngine::Texture2D* texture) { return *static_cast<Texture2D*>(texture->m_CachedPtr); }

    // Point i lies at (i % 2, i / 2, 0), two to a row: four points give (0,0), (1,0), (0,1) and
    // (1,1). The tests also pass these arrays as normals, where the array's length is what
    // matters.
    static ravlex::ArrayOf<Vector3>* Positions(int32_t count)
    {
        auto* positions = ravlex::NewArray<Vector3>(count);
        for (int32_t i = 0; i < count; ++i)
            positions->Elements()[i] = Vector3{static_cast<float>(i % 2), static_cast<float>(i / 2), 0.0f};
        return positions;
    }

    // Copies the list into a script array, in order, since the mesh calls take script arrays.
    static ravlex::ArrayOf<int32_t>* Indices(std::initializer_list<int32_t> values)
    {
        auto* indices = ravlex::NewArray<int32_t>(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (int32_t value : values)
            indices->Elements()[i++] = value;
        return indices;
    }
};

TEST_F(RenderScriptApiTest, MeshEditsLogTheRefusalAndKeepTheMesh)
{
    // One edit on a fresh quad, with the log line and the vertex count expected from it.
    struct Case
    {
        const char* name;
        std::function<void(TavixEngine::Mesh*)> edit;
        const char* message; // "" when the edit is accepted
        uint32_t vertexCount; // afterwards
    };
    // A refused edit must leave the quad's 4 vertices. The vertex limit is pinned from both sides:
    // 65535 positions are accepted and 65536 refused. In the sub-mesh case the count of 2 is
    // accepted silently, so the one message comes from index 5, where only 0 and 1 exist.
    const std::vector<Case> cases = {
        {"65535 positions", [](TavixEngine::Mesh* m) { m->set_triangles(nullptr); m->set_vertices(Positions(65535)); },
         "", 65535},
        {"65536 positions", [](TavixEngine::Mesh* m) { m->set_vertices(Positions(65536)); },
         "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", 4},
        {"fewer vertices than the triangles use", [](TavixEngine::Mesh* m) { m->set_vertices(Positions(3)); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.", 4},
        {"normals one short", [](TavixEngine::Mesh* m) { m->set_normals(Positions(3)); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", 4},
        {"7 triangle indices", [](TavixEngine::Mesh* m) { m->set_triangles(Indices({0, 1, 2, 0, 2, 3, 1})); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", 4},
        {"index past the vertices", [](TavixEngine::Mesh* m) { m->SetTriangles(Indices({0, 1, 4}), 0); },
         "Failed setting triangles. Some indices are referencing out of bounds vertices.", 4},
        {"sub-mesh 5 of 2", [](TavixEngine::Mesh* m) { m->set_subMeshCount(2); m->SetTriangles(Indices({0, 1, 2}), 5); },
         "Failed setting triangles. Submesh index is out of bounds.", 4},
        {"negative sub-mesh count", [](TavixEngine::Mesh* m) { m->set_subMeshCount(-1); },
         "subMeshCount can't be set to negative value", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new mesh for each case, so no edit sees what an earlier one left behind.
        TavixEngine::Mesh* mesh = NewQuadMesh();
        const uint32_t channels = Native(mesh).GetChannelMask();
        // Starts after the quad is built, so that only the edit's own log lines are captured.
        LogCapture capture;
        c.edit(mesh);
        // An empty message marks an accepted edit, which must log nothing at all; a refused one
        // must log its message exactly once.
        if (c.message[0] == '\0')
        {
            EXPECT_TRUE(capture.Texts().empty()) << capture.All();
        }
        else
        {
            EXPECT_EQ(capture.Count(c.message), 1) << capture.All();
        }
        EXPECT_EQ(Native(mesh).GetVertexCount(), c.vertexCount);
        if (c.message[0] != '\0')
        {
            // The channel mask is compared for refused edits only: a refusal must neither add nor
            // drop a vertex channel, as a half-applied set_normals would.
            EXPECT_EQ(Native(mesh).GetChannelMask(), channels);
        }
    }
}

TEST_F(RenderScriptApiTest, SetTrianglesLeavesOneSubMeshAndSubMeshCountZeroEmptiesTheIndices)
{
    TavixEngine::Mesh* mesh = NewQuadMesh();
    mesh->set_subMeshCount(3);
    // Fills the last of three sub-meshes, so the next set_triangles has both extra sub-meshes and
    // older indices to replace.
    mesh->SetTriangles(Indices({1, 2, 3}), 2);
    ASSERT_EQ(Native(mesh).GetSubMeshCount(), 3u);
    mesh->set_triangles(Indices({3, 2, 1}));
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 1u);
    // The order 3, 2, 1 tells the new indices from the 1, 2, 3 stored before, and shows that they
    // are kept as given and not sorted.
    std::vector<uint32_t> triangles;
    Native(mesh).GetTriangles(triangles, 0);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{3, 2, 1}));
    // Zero is an accepted count, unlike a negative one: it takes the index data with it.
    mesh->set_subMeshCount(0);
    EXPECT_EQ(Native(mesh).GetIndexCount(), 0u);
}

// A mesh that scripts may not read refuses every edit with its own message and stays as it was; clearing it,
// its bounds and its sub-mesh count are still the script's to change.
TEST_F(RenderScriptApiTest, UnreadableMeshRefusesEveryEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(TavixEngine::Mesh*)> edit;
        const char* message;
    };
    // Every edit here would suit the quad if it were readable: 8 positions still cover indices 0
    // to 3, and the per-vertex arrays have 4 elements. Only the readability check can therefore
    // refuse them. Properties are reported as "access", methods as "call", and colors32 under the
    // name colors.
    const std::vector<Case> cases = {
        {"vertices", [](TavixEngine::Mesh* m) { m->set_vertices(Positions(8)); },
         "Not allowed to access vertices on mesh 'Quad'"},
        {"normals", [](TavixEngine::Mesh* m) { m->set_normals(Positions(4)); },
         "Not allowed to access normals on mesh 'Quad'"},
        {"tangents", [](TavixEngine::Mesh* m) { m->set_tangents(ravlex::NewArray<TavixEngine::Vector4>(4)); },
         "Not allowed to access tangents on mesh 'Quad'"},
        {"uv", [](TavixEngine::Mesh* m) { m->set_uv(ravlex::NewArray<TavixEngine::Vector2>(4)); },
         "Not allowed to access uv on mesh 'Quad'"},
        {"uv2", [](TavixEngine::Mesh* m) { m->set_uv2(ravlex::NewArray<TavixEngine::Vector2>(4)); },
         "Not allowed to access uv2 on mesh 'Quad'"},
        {"colors", [](TavixEngine::Mesh* m) { m->set_colors(ravlex::NewArray<Color>(4)); },
         "Not allowed to access colors on mesh 'Quad'"},
        {"colors32", [](TavixEngine::Mesh* m) { m->set_colors32(ravlex::NewArray<TavixEngine::Color32>(4)); },
         "Not allowed to access colors on mesh 'Quad'"},
        {"triangles", [](TavixEngine::Mesh* m) { m->set_triangles(Indices({0, 1, 2})); },
         "Not allowed to access triangles on mesh 'Quad'"},
        {"RecalculateBounds", [](TavixEngine::Mesh* m) { m->RecalculateBounds(); },
         "Not allowed to call RecalculateBounds() on mesh 'Quad'"},
        {"RecalculateNormals", [](TavixEngine::Mesh* m) { m->RecalculateNormals(); },
         "Not allowed to call RecalculateNormals() on mesh 'Quad'"},
        {"SetTriangles", [](TavixEngine::Mesh* m) { m->SetTriangles(Indices({0, 1, 2}), 0); },
         "Not allowed to call SetTriangles() on mesh 'Quad'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TavixEngine::Mesh* mesh = NewQuadMesh();
        // The messages quote the mesh's name, so it must be set before the edit runs.
        Native(mesh).SetName("Quad");
        // Cleared only once the quad is complete, because building it uses the very setters that
        // an unreadable mesh refuses.
        Native(mesh).m_IsReadable = false;
        const uint32_t channels = Native(mesh).GetChannelMask();
        const uint32_t indexCount = Native(mesh).GetIndexCount();
        // A copy taken before the edit, to compare with the mesh's bounds afterwards.
        const AABB bounds = Native(mesh).GetBounds();
        LogCapture capture;
        c.edit(mesh);
        EXPECT_EQ(capture.Count(c.message), 1) << capture.All();
        EXPECT_EQ(Native(mesh).GetVertexCount(), 4u);
        EXPECT_EQ(Native(mesh).GetChannelMask(), channels);
        EXPECT_EQ(Native(mesh).GetIndexCount(), indexCount);
        EXPECT_EQ(Native(mesh).GetBounds().m_Extent.x, bounds.m_Extent.x);
    }

    // The second half covers the calls that stay open on an unreadable mesh; a single capture
    // spans them all and must end up empty.
    TavixEngine::Mesh* mesh = NewQuadMesh();
    Native(mesh).m_IsReadable = false;
    LogCapture capture;
    TavixEngine::Bounds box;
    // Six different numbers, so a mix-up of centre and extents or of two axes would show in the
    // values read back.
    box.m_Center = Vector3{1, 2, 3};
    box.m_Extents = Vector3{4, 5, 6};
    mesh->SetBounds(box);
    EXPECT_EQ(mesh->GetBounds().m_Center.z, 3.0f);
    EXPECT_EQ(mesh->GetBounds().m_Extents.y, 5.0f);
    mesh->set_subMeshCount(2);
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 2u);
    mesh->ClearDefault();
    EXPECT_EQ(Native(mesh).GetVertexCount(), 0u);
    EXPECT_TRUE(capture.Texts().empty()) << capture.All();
}

TEST_F(RenderScriptApiTest, DestroyedMeshRaisesNullReference)
{
    TavixEngine::Mesh* mesh = NewQuadMesh();
    // Destroys the engine object only; the script object stays, as a script's variable would, and
    // its next calls have to notice.
    DestroyObjectWithChecks(&Native(mesh), true);
    // "" means that an exception without a message was raised; had the call quietly done nothing,
    // the result would be "<nothing>".
    EXPECT_EQ(RaisedMessage([&] { mesh->set_vertices(Positions(4)); }), "");
    EXPECT_EQ(RaisedMessage([&] { mesh->ClearDefault(); }), "");
}

TEST_F(RenderScriptApiTest, MeshFilterStoresItsMeshAndHandsItToTheRenderer)
{
    ::GameObject* drawn = MakeGameObject("Drawn");
    // Both components sit on one game object: the renderer has no mesh setter call in this test
    // and gets its mesh through the filter beside it.
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(drawn, ClassIDs::MeshRenderer));
    auto* filter = static_cast<::MeshFilter*>(AddComponent(drawn, ClassIDs::MeshFilter));
    auto* scriptFilter = static_cast<TavixEngine::MeshFilter*>(GetOrCreateScriptingObject(filter));
    ASSERT_NE(scriptFilter, nullptr);
    TavixEngine::Mesh* mesh = NewQuadMesh();

    scriptFilter->set_sharedMesh(mesh);
    // The filter stores a reference by instance ID, while the renderer caches the engine mesh's
    // pointer, so each change is checked in both places.
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), mesh->m_InstanceID);
    EXPECT_EQ(renderer->GetCachedMesh(), &Native(mesh));
    EXPECT_EQ(scriptFilter->get_sharedMesh(), mesh);
    // Null clears both sides: the reference becomes instance ID 0 and the renderer drops its
    // cached pointer.
    scriptFilter->set_mesh(nullptr);
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), 0);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(scriptFilter->get_sharedMesh(), nullptr);
    scriptFilter->set_mesh(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), &Native(mesh));

    // A destroyed mesh: sharedMesh keeps the old instance ID, which resolves to nothing; mesh stores none.
    const int32_t oldID = mesh->m_InstanceID;
    // The script object outlives its engine mesh and keeps its instance ID, which is how
    // set_sharedMesh can still store that ID.
    DestroyObjectWithChecks(&Native(mesh), true);
    scriptFilter->set_sharedMesh(mesh);
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), oldID);
    EXPECT_EQ(scriptFilter->get_sharedMesh(), nullptr);
    scriptFilter->set_mesh(mesh);
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), 0);

    // Made without an engine filter behind it: setter and getter both raise, even though the mesh
    // passed in is null anyway.
    auto* unbound = ravlex::New<TavixEngine::MeshFilter>();
    EXPECT_EQ(RaisedMessage([&] { unbound->set_sharedMesh(nullptr); }), "");
    EXPECT_EQ(RaisedMessage([&] { unbound->get_sharedMesh(); }), "");
}

TEST_F(RenderScriptApiTest, TextureCreationChecksItsSides)
{
    {
        LogCapture capture;
        auto* texture = ravlex::New<TavixEngine::Texture2D>();
        // 10001 is one past the largest side accepted; the 10000 further down is the other edge. A
        // refusal shows twice, as a log line and as an exception, and the script object stays
        // without an engine object (instance ID 0).
        EXPECT_EQ(RaisedMessage([&] { texture->ConstructWithSize(10001, 4); }),
                  "Failed to create texture because of invalid parameters.");
        EXPECT_EQ(capture.Count("Texture has out of range width / height"), 1) << capture.All();
        EXPECT_EQ(texture->m_InstanceID, 0);
    }
    auto* wide = ravlex::New<TavixEngine::Texture2D>();
    wide->ConstructWithFormat(10000, 1, TavixEngine::kFormatAlpha8, false);
    EXPECT_EQ(wide->get_width(), 10000);
    EXPECT_EQ(wide->get_height(), 1);

    auto* plain = ravlex::New<TavixEngine::Texture2D>();
    // Given a size only, the texture comes out as ARGB32 with mip levels.
    plain->ConstructWithSize(4, 2);
    EXPECT_EQ(Native(plain).GetTextureFormat(), TavixEngine::kFormatARGB32);
    EXPECT_TRUE(Native(plain).HasMips());
}

TEST_F(RenderScriptApiTest, SetPixelsStoresClampedBytesAndRefusesShortArrays)
{
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    // RGBA32 puts a texel's four channels in byte order, so bytes 0 to 3 are the first texel's r,
    // g, b, a, and byte 4 is the second texel's red.
    texture->ConstructWithFormat(2, 2, TavixEngine::kFormatRGBA32, false);
    auto* colors = ravlex::NewArray<Color>(4);
    // Covers both clamps and the rounding: 1.2 is cut to 1 and stored as 255, -0.5 becomes 0, 0.5
    // * 255 = 127.5 is stored as 128, and 1 gives 255.
    colors->Elements()[0] = Color{1.2f, -0.5f, 0.5f, 1.0f};
    for (int32_t i = 1; i < 4; ++i)
        colors->Elements()[i] = Color{0.0f, 1.0f, 0.0f, 1.0f};
    texture->SetAllPixels(colors);
    const uint8_t* bytes = Native(texture).GetRawImageData();
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 128);
    EXPECT_EQ(bytes[3], 255);

    LogCapture capture;
    // A 2 x 2 block needs four colours and gets three. The call is refused as a whole: the bytes
    // written before are still there, with none of the three colours stored.
    texture->SetPixels(0, 0, 2, 2, ravlex::NewArray<Color>(3), 0);
    EXPECT_EQ(capture.Count("Array size must be at least width*height"), 1) << capture.All();
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[4], 0);
    // A block of zero width has nothing to write, so even a null array is accepted; the count of 1
    // is still the earlier refusal.
    texture->SetPixels(0, 0, 0, 2, nullptr, 0);
    EXPECT_EQ(capture.Texts().size(), 1u) << capture.All();
}

// A level's sides are the texture's shifted right by the level, at least 1: level 3 of a 4 x 4 texture is one texel.
TEST_F(RenderScriptApiTest, SetAllPixelsOfAMipWritesThatLevelsSize)
{
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    // With mips, a 4 x 4 texture has levels of 4 x 4, 2 x 2 and 1 x 1.
    texture->ConstructWithFormat(4, 4, TavixEngine::kFormatRGBA32, true);
    auto* one = ravlex::NewArray<Color>(1);
    one->Elements()[0] = Color{0.0f, 1.0f, 0.0f, 1.0f};
    LogCapture capture;
    // Level 2 measures 4 >> 2 = 1 on each side, so a single colour fills it.
    texture->SetAllPixelsOfMip(one, 2);
    EXPECT_TRUE(capture.Texts().empty()) << capture.All();
    // Level 1 (2 x 2) needs four colours: the same single colour is too few there.
    texture->SetAllPixelsOfMip(one, 1);
    EXPECT_EQ(capture.Count("Array size must be at least width*height"), 1) << capture.All();
}

TEST_F(RenderScriptApiTest, ApplyWithoutReadabilityClosesThePixels)
{
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    texture->ConstructWithFormat(2, 2, TavixEngine::kFormatRGBA32, false);
    // The second argument is what gives up script access to the pixels; from here on both writing
    // and reading raise.
    texture->Apply(false, true);
    const std::string expected = "Texture '' is not readable, the texture memory can not be accessed from scripts. "
                                 "You can make the texture readable in the Texture Import Settings.";
    // Four colours are the right number for 2 x 2, so the size check can't be the one that
    // refuses. Unlike the mesh edits, which log their refusal, a texture raises it.
    EXPECT_EQ(RaisedMessage([&] { texture->SetAllPixels(ravlex::NewArray<Color>(4)); }), expected);
    EXPECT_EQ(RaisedMessage([&] { texture->GetPixelBilinear(0.5f, 0.5f); }), expected);
}

// Bytes that are no picture give false, so a script can tell a failed download from an image; the texture holds the
// 8 x 8 placeholder either way.
TEST_F(RenderScriptApiTest, LoadImageOfNoPictureIsAFailure)
{
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    texture->ConstructWithSize(2, 2);
    auto* bytes = ravlex::NewArray<uint8_t>(32);
    // The product passes 255 from i = 20 on (260 is stored as 4). The data begins 0, 13, 26, which
    // matches neither a PNG nor a JPEG signature.
    for (int32_t i = 0; i < 32; ++i)
        bytes->Elements()[i] = static_cast<uint8_t>(i * 13);
    EXPECT_FALSE(texture->LoadImage(bytes));
    // The size and format are no longer those the texture was made with: the failed load replaced
    // its 2 x 2 contents.
    EXPECT_EQ(texture->get_width(), 8);
    EXPECT_EQ(texture->get_height(), 8);
    EXPECT_EQ(Native(texture).GetTextureFormat(), TavixEngine::kFormatRGB24);
    // A null array is also answered with false; it raises no exception.
    EXPECT_FALSE(texture->LoadImage(nullptr));
}

TEST_F(RenderScriptApiTest, PropertyIDsAndMaterialValues)
{
    EXPECT_EQ(TavixEngine::Shader::PropertyToID(nullptr), -1);
    const int32_t glow = TavixEngine::Shader::PropertyToID(ravlex::StringNew("_Glow"));
    // A second string object with the same text gives the same ID, so the lookup goes by content
    // and not by object.
    EXPECT_EQ(TavixEngine::Shader::PropertyToID(ravlex::StringNew("_Glow")), glow);
    EXPECT_NE(TavixEngine::Shader::PropertyToID(ravlex::StringNew("_Other")), glow);
    EXPECT_NE(TavixEngine::Shader::PropertyToID(ravlex::StringNew("")), -1);

    ::Material* native = ::Material::NewMaterial(4, kMemBaseObject);
    ASSERT_NE(native, nullptr);
    auto* material = static_cast<TavixEngine::Material*>(GetOrCreateScriptingObject(native));
    // The integer is stored as a float: 3 set from script reads back as 3.0f through the engine
    // material's GetFloat.
    material->SetIntByName(ravlex::StringNew("_Shininess"), 3);
    EXPECT_EQ(native->GetFloat(FastPropertyName("_Shininess")), 3.0f);
    // An unknown property is no error: a colour reads as zero in all four channels, alpha
    // included, and a texture as null.
    const Color absent = material->GetColorByName(ravlex::StringNew("_Absent"));
    EXPECT_EQ(absent.r, 0.0f);
    EXPECT_EQ(absent.g, 0.0f);
    EXPECT_EQ(absent.b, 0.0f);
    EXPECT_EQ(absent.a, 0.0f);
    EXPECT_EQ(material->GetTextureByName(ravlex::StringNew("_Absent")), nullptr);
    // A null shader raises an exception that carries no message.
    EXPECT_EQ(RaisedMessage([&] { ravlex::New<TavixEngine::Material>()->ConstructWithShader(nullptr); }), "");
}

// One engine object per script object: every constructor binding refuses a script object that already has one
// (or had one, since destroyed) with InvalidOperationException, and makes nothing; the object counts show it.
TEST_F(RenderScriptApiTest, SecondConstructorCallRaisesAndMakesNothing)
{
    auto* nativeShader = static_cast<::Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    {
        LogCapture capture; // the recording device may run no pass of it; a material takes it all the same
        nativeShader->SetScriptText("Shader \"Tests/Flat\" { SubShader { Pass { Program \"vp\" { SubProgram "
                                    "\"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } } } } }",
                                    false);
    }
    auto* shader = Wrap<TavixEngine::Shader>(nativeShader);
    // With no list to fill, FindObjectsOfClass serves as a plain counter of the loaded materials.
    auto materials = [] { return FindObjectsOfClass(ClassIDs::Material, nullptr, false); };
    // Both baselines are taken once the shader exists, so the differences below come from the
    // material alone.
    const int32_t materialsBefore = materials();
    const int32_t objectsBefore = GetLoadedObjectCount();

    auto* material = ravlex::New<TavixEngine::Material>();
    material->ConstructWithShader(shader);
    ASSERT_NE(material->m_CachedPtr, nullptr);
    EXPECT_EQ(materials(), materialsBefore + 1);
    const int32_t boundID = material->m_InstanceID;
    const std::string refusal = "This TavixEngine.Material was already constructed: a script object gets its engine "
                                "object once.";
    // Caught by hand because the exception's class is checked here too, which RaisedMessage
    // doesn't report.
    try
    {
        material->ConstructWithShader(shader);
        ADD_FAILURE() << "the second constructor call raised nothing";
    }
    catch (const ravlex::ScriptException& raised)
    {
        EXPECT_EQ(raised.Get()->GetClass()->FullName(), "System.InvalidOperationException");
        EXPECT_EQ(ravlex::StringToUtf8(raised.Get()->m_message), refusal);
    }
    // Copying is refused in the same way, before anything is made, even with the material itself
    // as the source.
    EXPECT_EQ(RaisedMessage([&] { material->ConstructCopy(material); }), refusal);
    EXPECT_EQ(materials(), materialsBefore + 1);
    EXPECT_EQ(material->m_InstanceID, boundID);

    // Both counts return to their baselines, so the refused calls left no stray engine object
    // behind.
    TavixEngine::Object::DestroyImmediate(material, false);
    EXPECT_EQ(materials(), materialsBefore);
    EXPECT_EQ(GetLoadedObjectCount(), objectsBefore);
    // Destroyed, it still keeps its identity: no new engine object behind the old instance ID.
    EXPECT_EQ(RaisedMessage([&] { material->ConstructWithShader(shader); }), refusal);
    EXPECT_EQ(materials(), materialsBefore);
    // The script object no longer counts as alive, although its constructors still refuse it.
    EXPECT_FALSE(TavixEngine::Alive(material));

    // The other constructor bindings refuse the same way, and leave the engine's object count alone.
    auto* mesh = NewQuadMesh();
    auto* gameObject = TavixEngine::GameObject::New(ravlex::StringNew("Once"));
    auto* texture = ravlex::New<TavixEngine::Texture2D>();
    texture->ConstructWithSize(2, 2);
    // The second calls ask for something other than what the objects have (another name, another
    // size and format), so one that got through would show in the checks after the loop.
    const struct
    {
        const char* name;
        std::function<void()> construct;
        const char* message;
    } cases[] = {
        {"mesh", [&] { mesh->Construct(); },
         "This TavixEngine.Mesh was already constructed: a script object gets its engine object once."},
        {"game object", [&] { gameObject->ConstructNamed(ravlex::StringNew("Twice")); },
         "This TavixEngine.GameObject was already constructed: a script object gets its engine object once."},
        {"texture", [&] { texture->ConstructWithFormat(4, 4, TavixEngine::kFormatAlpha8, false); },
         "This TavixEngine.Texture2D was already constructed: a script object gets its engine object once."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, right before the call, so a leak is reported under the case
        // that caused it.
        const int32_t objects = GetLoadedObjectCount();
        EXPECT_EQ(RaisedMessage(c.construct), c.message);
        EXPECT_EQ(GetLoadedObjectCount(), objects);
    }
    // The results of the first constructor calls must be intact: the name "Once", the width 2 and
    // the quad's four vertices.
    EXPECT_EQ(ravlex::StringToUtf8(gameObject->get_name()), "Once");
    EXPECT_EQ(Native(texture).GetDataWidth(), 2);
    EXPECT_EQ(Native(mesh).GetVertexCount(), 4u);
}

// The equality operator tolerates tiny weight differences that Equals does not; the hash mixes every field.
TEST_F(RenderScriptApiTest, BoneWeightEqualityOperatorToleratesWhatEqualsDoesNot)
{
    TavixEngine::BoneWeight a;
    a.set_weight0(0.5f);
    a.set_weight1(0.5f);
    a.set_boneIndex0(1);
    a.set_boneIndex1(2);
    TavixEngine::BoneWeight nearby = a;
    // Floats near 0.5 lie about 6e-8 apart, so adding 1e-6 really changes the stored weight, by
    // some 17 steps, and isn't rounded away.
    nearby.set_weight0(0.5f + 1e-6f);
    EXPECT_TRUE(TavixEngine::BoneWeight::op_Equality(a, nearby));
    // Equals takes a boxed object, as script code would pass it, and compares the weights exactly.
    EXPECT_FALSE(a.Equals(ravlex::BoxValue(nearby)));
    EXPECT_TRUE(a.Equals(ravlex::BoxValue(a)));
    EXPECT_FALSE(a.Equals(nullptr));
    // A value of another type is unequal even when its numbers match the weights.
    EXPECT_FALSE(a.Equals(ravlex::BoxValue(TavixEngine::Vector4{0.5f, 0.5f, 0.0f, 0.0f})));
    TavixEngine::BoneWeight otherBone = a;
    // The tolerance is for weights only: a differing bone index makes the two unequal, even one
    // whose weight was never set here.
    otherBone.set_boneIndex3(7);
    EXPECT_TRUE(TavixEngine::BoneWeight::op_Inequality(a, otherBone));
    // 1 ^ (2 << 2) ^ (bits(0.5) << 5) ^ (bits(0.5) << 4), with bits(0.5) = 0x3F000000.
    const int32_t half = 0x3F000000;
    // The shifts are done unsigned because they push bits out at the top: 0x3F000000 << 5 leaves
    // 0xE0000000 and << 4 leaves 0xF0000000. Together with 1 ^ 8 = 9 the hash is 0x10000009. The
    // fields left unset add nothing.
    EXPECT_EQ(a.GetHashCode(), 1 ^ (2 << 2) ^ static_cast<int32_t>(static_cast<uint32_t>(half) << 5) ^
                                   static_cast<int32_t>(static_cast<uint32_t>(half) << 4));
}

TEST_F(RenderScriptApiTest, TextAssetTextEndsAtTheFirstZeroByte)
{
    auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
    // The explicit length of 12 (6 + 1 + 5) carries the zero byte and "after" into the string;
    // built from the literal alone, it would already end at "before" and the test would prove
    // nothing.
    asset->SetScriptTextDirect(std::string("before\0after", 12));
    auto* wrapper = static_cast<TavixEngine::TextAsset*>(GetOrCreateScriptingObject(asset));
    EXPECT_EQ(ravlex::StringToUtf8(wrapper->get_text()), "before");
}

// The render stack's registrar covers its files' engine names once each: every Texture, Sprite, Material, Camera and
// Light name, and the Mesh file's calls but the screen's, which the player registers.
TEST(RenderScriptBindingsRegistration, RegistersTheEngineNamesOfItsFilesOnce)
{
    // Has to exist before the registrar runs, as it records the names registered from then on.
    ravlex::InternalCallRegistrationLog log;
    RegisterRenderScriptBindings();
    const std::set<std::string> registered(log.Names().begin(), log.Names().end());
    // The set drops duplicates, so equal sizes mean that no name came twice.
    EXPECT_EQ(registered.size(), log.Names().size()) << "a name registered twice";
    std::set<std::string> expected;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
    {
        const std::string file = entry.file;
        const std::string name = entry.name;
        // rfind with position 0 can match only at the start of the name, so this is a prefix test:
        // names beginning with "TavixEngine.Screen::" are left out of the Mesh file's share.
        if (file == "TavixEngineTexture" || file == "TavixEngineSprite" || file == "TavixEngineMaterial" ||
            file == "TavixEngineCamera" || file == "TavixEngineLight" || (file == "TavixEngineMesh" && name.rfind("TavixEngine.Screen::", 0) != 0))
            expected.insert(name);
    }
    // Comparing whole sets catches both directions: a name the registrar misses and one it
    // registers beyond its files.
    EXPECT_EQ(registered, expected);
}

} // namespace
