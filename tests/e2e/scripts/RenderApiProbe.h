// RenderApiProbe: a test script component that builds a mesh, fills and decodes textures, reads a stored sprite
// and text asset, finds a shader and sets material values, logging one "Render: ..." line per result.
#pragma once

#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Sprite.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct RenderApiProbe : TavixEngine::MonoBehaviour {
    TavixEngine::TextAsset* m_Notes = nullptr;  // stored: text with a zero byte in it
    TavixEngine::Sprite* m_Icon = nullptr;      // stored: a trimmed, bordered sprite
    TavixEngine::Sprite* m_Tight = nullptr;     // stored: a tightly packed sprite
    TavixEngine::Mesh* m_Mesh = nullptr;        // made by Start; script fields keep them for the collector
    TavixEngine::Texture2D* m_Texture = nullptr;
    TavixEngine::Material* m_Material = nullptr;

    void Start();
    void ProbeMesh();
    void ProbeTexture();
    void ProbeSprites();
    void ProbeMaterial();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::RenderApiProbe)
