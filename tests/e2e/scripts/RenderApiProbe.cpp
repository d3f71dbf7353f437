// RenderApiProbe: each result goes to the log through Debug.Log.
#include "tests/e2e/scripts/RenderApiProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

using namespace TavixEngine;

// Exercises meshes, textures, sprites and materials from script code, with valid and invalid
// arguments, and logs what comes back. Start runs the four probes in turn, and each writes its own
// lines through Log, which adds the common prefix. Calls that are expected to raise go through
// RaisedBy, which turns the exception into text so that the run goes on. A script exception
// outside RaisedBy leaves Start and skips the remaining probes.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The "R" format asks for text that reads back as the same float, so no digits are lost in the
// log.
ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, Text("R"));
}

ravlex::String* Whole(int32_t value)
{
    return ravlex::Int32ToString(value);
}

ravlex::String* Truth(bool value)
{
    return ravlex::BooleanToString(value);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    Debug::Log(ravlex::StringConcat({Text("Render: "), ravlex::StringConcat(parts)}));
}

// Runs the call and returns "Type (message)" for a script exception or "nothing" if it returns
// normally. Exceptions of other types pass through.
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return ravlex::StringConcat({Text(raised.Get()->GetClass()->FullName().c_str()), Text(" ("),
                                     raised.Get()->m_message, Text(")")});
    }
    return Text("nothing");
}

ravlex::String* Format(Vector4 v)
{
    return ravlex::StringConcat({Text("("), Number(v.x), Text(", "), Number(v.y), Text(", "), Number(v.z), Text(", "),
                                 Number(v.w), Text(")")});
}

// Colours share the vector format, with the components in the order r, g, b, a.
ravlex::String* Format(Color c)
{
    return Format(Vector4{c.r, c.g, c.b, c.a});
}

} // namespace

void RenderApiProbe::Start()
{
    ProbeMesh();
    ProbeTexture();
    ProbeSprites();
    ProbeMaterial();
}

void RenderApiProbe::ProbeMesh()
{
    m_Mesh = ravlex::New<Mesh>();
    m_Mesh->Construct();
    // The corners span 0 to 2 in x and 0 to 4 in y, so a box around them has its centre at (1, 2,
    // 0) and half-sizes of (1, 2, 0).
    auto* quad = ravlex::NewArray<Vector3>(4);
    quad->Elements()[0] = Vector3{0, 0, 0};
    quad->Elements()[1] = Vector3{2, 0, 0};
    quad->Elements()[2] = Vector3{2, 4, 0};
    quad->Elements()[3] = Vector3{0, 4, 0};
    m_Mesh->set_vertices(quad);
    auto* triangles = ravlex::NewArray<int32_t>(6);
    // Two triangles share the diagonal from corner 0 to corner 2.
    const int32_t indices[] = {0, 1, 2, 0, 2, 3};
    for (int32_t i = 0; i < 6; ++i)
        triangles->Elements()[i] = indices[i];
    m_Mesh->set_triangles(triangles);
    // Three bad calls follow: 3 normals for 4 vertices, 7 indices where triangles need a multiple
    // of 3, and an index list for submesh 5. None is wrapped in RaisedBy, so the bounds line
    // appears only if they all return without raising.
    m_Mesh->set_normals(ravlex::NewArray<Vector3>(3));
    auto* seven = ravlex::NewArray<int32_t>(7);
    m_Mesh->set_triangles(seven);
    m_Mesh->SetTriangles(triangles, 5);
    const Bounds bounds = m_Mesh->GetBounds();
    Log({Text("mesh bounds centre "), bounds.m_Center.Format(), Text(" extents "), bounds.m_Extents.Format()});
}

void RenderApiProbe::ProbeTexture()
{
    auto* tooWide = ravlex::New<Texture2D>();
    // The constructor runs inside the lambda, so the width of 10001 is tried where an exception
    // can be caught.
    Log({Text("texture 10001 wide raised "), RaisedBy([&] { tooWide->ConstructWithSize(10001, 4); })});

    m_Texture = ravlex::New<Texture2D>();
    m_Texture->ConstructWithFormat(2, 2, kFormatRGBA32, false);
    auto* colors = ravlex::NewArray<Color>(4);
    // The first colour goes outside 0 to 1 on purpose, at 1.2 and -0.5; the texel logged below
    // shows what the texture makes of it.
    colors->Elements()[0] = Color{1.2f, -0.5f, 0, 1};
    colors->Elements()[1] = Color{0, 1, 0, 1};
    colors->Elements()[2] = Color{0, 0, 1, 1};
    colors->Elements()[3] = Color{1, 1, 1, 1};
    m_Texture->SetAllPixels(colors);
    // A block of 2 by 2 needs 4 colours and gets 3. The call comes after the full write, so the
    // logged texel also shows whether the earlier colours survived.
    m_Texture->SetPixels(0, 0, 2, 2, ravlex::NewArray<Color>(3), 0);
    m_Texture->Apply(false, false);
    Log({Text("texture "), Whole(m_Texture->get_width()), Text(" x "), Whole(m_Texture->get_height()),
         Text(" texel (0, 0) "), Format(m_Texture->GetPixelBilinear(0, 0))});

    auto* garbage = ravlex::NewArray<uint8_t>(16);
    // The bytes run 0, 7, 14 and so on up to 105, a fixed pattern that fits in a byte without
    // wrapping.
    for (int32_t i = 0; i < 16; ++i)
        garbage->Elements()[i] = static_cast<uint8_t>(i * 7);
    auto* decoded = ravlex::New<Texture2D>();
    decoded->ConstructWithSize(2, 2);
    const bool loaded = decoded->LoadImage(garbage);
    // The size is logged along with the result, because a failed load may still change the texture
    // from its 2 by 2 start.
    Log({Text("LoadImage of garbage "), Truth(loaded), Text(", now "), Whole(decoded->get_width()), Text(" x "),
         Whole(decoded->get_height())});
    // This must stay the last use of the texture's pixels, as the write after it is expected to
    // raise.
    m_Texture->Apply(false, true);
    Log({Text("after Apply(false, true) SetPixels raised "),
         RaisedBy([&] { m_Texture->SetAllPixels(colors); })});
}

void RenderApiProbe::ProbeSprites()
{
    // Both sprites are needed: if either is missing, one line replaces the two that follow and the
    // next probe still runs.
    if (!Alive(m_Icon) || !Alive(m_Tight))
    {
        Log({Text("sprites missing")});
        return;
    }
    const Rect rect = m_Icon->GetTextureRect();
    Log({Text("sprite padding "), Format(Sprites::DataUtility::GetPadding(m_Icon)), Text(" min size "),
         Sprites::DataUtility::GetMinSize(m_Icon).Format(), Text(" texture rect width "), Number(rect.m_Width),
         Text(" pixels per unit "), Number(m_Icon->get_pixelsPerUnit())});
    Log({Text("tight sprite texture rect raised "), RaisedBy([&] { m_Tight->GetTextureRect(); })});
}

void RenderApiProbe::ProbeMaterial()
{
    // The same name is looked up twice, from two separate strings, to show that the id depends on
    // the text and not on the string object.
    const int32_t first = Shader::PropertyToID(Text("_Glow"));
    Log({Text("PropertyToID same "), Truth(first == Shader::PropertyToID(Text("_Glow"))), Text(", null "),
         Whole(Shader::PropertyToID(nullptr))});
    Shader* shader = Shader::Find(Text("Tests/Probe Unlit"));
    if (!Alive(shader))
    {
        Log({Text("shader not found")});
        // Returning here also skips the notes and the material counts, since the counts need the
        // shader.
        return;
    }
    m_Material = ravlex::New<Material>();
    m_Material->ConstructWithShader(shader);
    m_Material->SetIntByName(Text("_Shininess"), 3);
    m_Material->SetMainColor(Color{0.25f, 0.5f, 0.75f, 1});
    Log({Text("material "), m_Material->get_name(), Text(" main colour "), Format(m_Material->GetMainColor()),
         Text(", absent colour "), Format(m_Material->GetColorByName(Text("_Absent"))), Text(", has _MainTex "),
         Truth(m_Material->HasPropertyByName(Text("_MainTex")))});
    if (Alive(m_Notes))
        Log({Text("notes ["), m_Notes->get_text(), Text("]")});

    // One engine object per script object: a second constructor call raises and makes nothing, and once the
    // material is destroyed the count of materials is back where it was before it was made.
    auto materials = [] {
        return ravlex::NullCheck(Object::FindObjectsOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<Material>())))
            ->Length();
    };
    // m_Material already exists by now and belongs to the starting count. Starting from 5, the
    // expected log reads 5, made 6, then 6 after the refused second construction, and 5 once the
    // object is destroyed.
    const int32_t before = materials();
    auto* once = ravlex::New<Material>();
    once->ConstructWithShader(shader);
    const int32_t made = materials();
    // The attempt has its own statement so that it is over before the count in the log line is
    // taken.
    ravlex::String* again = RaisedBy([&] { once->ConstructWithShader(shader); });
    Log({Text("materials "), Whole(before), Text(", made "), Whole(made), Text(", constructed again raised "), again,
         Text(", then "), Whole(materials())});
    // The immediate form is needed because the next line counts at once; a queued destruction
    // would still leave the material in the count.
    Object::DestroyImmediate(once, false);
    Log({Text("materials after DestroyImmediate "), Whole(materials()), Text(", alive "), Truth(Alive(once))});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::RenderApiProbe, "Assembly-CSharp.dll", "E2E", "RenderApiProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The probes only read m_Notes, m_Icon and m_Tight, while they fill m_Mesh, m_Texture and
    // m_Material themselves.
    RAVLEX_FIELDS(m_Notes, m_Icon, m_Tight, m_Mesh, m_Texture, m_Material);
    b.Method("Start", &e2e_scripts::RenderApiProbe::Start);
}
