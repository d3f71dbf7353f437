// TextMesh: the generator request, the placement of the generated glyphs and the hidden mesh's life.
#include "render/TextMesh.h"

#include "core/AABB.h"
#include "core/Matrix4x4.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "serialize/Transfer.h"

namespace
{
// Turns the text settings into a generator request, copies the generated mesh, scaled and placed,
// into a hidden mesh, and assigns that mesh to the MeshRenderer. The generator is reached through
// one set of function pointers shared by all text meshes; until it is installed, no layout
// happens. Loading on an active object links the renderer and then lays the text out, while an
// added component only triggers the link. The setters just store values, so a change shows after
// the next ApplyToMesh.
constexpr int32_t kTextMeshStoredVersion = 3;
constexpr const char* kBuiltinFontName = "Arial.ttf";

TextMeshGeneratorHooks gGeneratorHooks;
// The built-in font, looked up on first need and kept for the run.
bool gBuiltinFontLookedUp = false;
InstanceID gBuiltinFont = 0;

// Covers a MeshRenderer added after the text mesh: it gets the hidden mesh without a new layout.
void TextMeshDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<TextMesh*>(receiver)->ApplyToMeshRenderer();
}
} // namespace

void SetTextMeshGeneratorHooks(const TextMeshGeneratorHooks& hooks)
{
    gGeneratorHooks = hooks;
}

const TextMeshGeneratorHooks& GetTextMeshGeneratorHooks()
{
    return gGeneratorHooks;
}

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

TextMesh::~TextMesh()
{
    // The mesh is held by ID, so one that has already been destroyed is simply not found.
    if (Object* mesh = FindLoadedObject(textMesh))
        DeleteObjectNow(mesh);
}

// Only the layout numbers return to their defaults; text, font, font size, style, colour and the
// rich text flag keep their values.
void TextMesh::Reset()
{
    Component::Reset();
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::OnAfterLoad(int32_t mode)
{
    Component::OnAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    ApplyToMeshRenderer();
    ApplyToMesh();
}

Mesh* TextMesh::GetMesh()
{
    // An ID whose object is gone or is not a mesh counts as no mesh: a new one is made and its ID
    // replaces the old.
    if (auto* mesh = static_cast<Mesh*>(CheckReferencedClass(FindLoadedObject(textMesh), ClassIDs::Mesh)))
        return mesh;
    Mesh* mesh = CreateHiddenMesh();
    textMesh = mesh != nullptr ? mesh->GetInstanceID() : 0;
    return mesh;
}

InstanceID TextMesh::GetFont() const
{
    // A nonzero ID is not enough, since the font it names may no longer resolve.
    if (m_Font.GetInstanceID() != 0 && ResolveObjectRef(m_Font.GetInstanceID()) != nullptr)
        return m_Font.GetInstanceID();
    if (!gBuiltinFontLookedUp)
    {
        // Set before the search, so a search that finds nothing is not repeated and later calls
        // return 0.
        gBuiltinFontLookedUp = true;
        if (BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry())
            if (Object* font = registry->Find(ClassIDs::Font, kBuiltinFontName))
                gBuiltinFont = font->GetInstanceID();
    }
    return gBuiltinFont;
}

void TextMesh::ApplyToMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer));
    if (renderer == nullptr)
        return;
    Mesh* mesh = GetMesh();
    renderer->SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || gGeneratorHooks.generate == nullptr)
        return;
    const InstanceID font = GetFont();
    TextMeshGeneratorRequest request;
    // The request points at the member string instead of copying it, so it must not outlive this
    // call.
    request.text = &m_Text;
    request.font = font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.fontStyle = m_FontStyle;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    TextMeshGeneration generation;
    // On failure the hidden mesh keeps its previous geometry.
    if (!gGeneratorHooks.generate(request, generation) || generation.mesh == nullptr)
        return;
    float x = 0.0f;
    float y = 0.0f;
    if (gGeneratorHooks.placementOffset != nullptr)
        gGeneratorHooks.placementOffset(generation, Rectf(0.0f, 0.0f, -generation.width, 2.0f * generation.height), x,
                                        y);
    // Shifts by the text's width: for a width of 40, alignment 1 adds 20, alignment 2 adds 40 and
    // other values add nothing.
    if (m_Alignment == 1)
        x += generation.width * 0.5f;
    else if (m_Alignment == 2)
        x += generation.width;
    const float pixelScale =
        gGeneratorHooks.fontPixelScale != nullptr ? gGeneratorHooks.fontPixelScale(font) : 1.0f;
    // One factor takes generator units to object units: a pixel scale of 0.1 and a character size
    // of 2 give 0.2, so an x offset of 20 becomes 4. The z offset is not scaled.
    const float s = pixelScale * m_CharacterSize;
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(x * s, y * s, m_OffsetZ));
    Matrix4x4f scale;
    // The negative y flips the generated glyphs vertically; with s = 0.2 a vertex at y = 10 lands
    // at -2 before the translation.
    scale.SetScale(Vector3f(s, -s, s));
    Matrix4x4f placement;
    // Vertices are scaled first and moved second, which is why the translation already carries s.
    MultiplyMatrix4x4(translation, scale, placement);
    // The generated mesh may be the generator's cached one: read its bounds before the copy.
    const AABB generatedBounds = generation.mesh->GetBounds();
    mesh->CopyTransformed(*generation.mesh, placement);
    mesh->SetBounds(TransformAABB(generatedBounds, placement));
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer)))
        renderer->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
}

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(kTextMeshStoredVersion);
    // The order of these calls is the stored order. The hidden mesh's ID is not among them, so the
    // mesh is rebuilt from the settings after a load.
    TRANSFER(m_Text);
    TRANSFER(m_OffsetZ);
    TRANSFER(m_CharacterSize);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_Anchor);
    TRANSFER(m_Alignment);
    TRANSFER(m_TabSize);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_RichText);
    // Pads after the single-byte flag so that the font reference starts aligned.
    transfer.Align();
    TRANSFER(m_Font);
    TRANSFER(m_Color);
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

void TextMesh::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::TextMesh, sizeof(TextMesh), &ProduceObject<TextMesh>);
}

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::TextMesh, kOnDidAddComponentMessage, &TextMeshDidAddComponent,
                           ClassIDs::Component);
}
