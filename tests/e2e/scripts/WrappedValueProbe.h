// WrappedValueProbe: a test script component holding the four wrapped engine values, single and in arrays, and a
// scriptable object asset; on Start it logs what the level load gave it.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

// A scriptable object asset of the level: a level number and a gradient of its own.
struct ProbeSkin : TavixEngine::ScriptableObject {
    int32_t m_Level = 0;
    TavixEngine::Gradient* m_Fade = nullptr;
};

// Logs "WrappedValueProbe: gradient <yes|no>, curve ..., offset ..., style ...; arrays <n> <n> <n> <n>; skin level
// <n>, fade <yes|no>": a wrapper counts when it holds its native value.
struct WrappedValueProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Gradient* m_Gradient = nullptr;
    TavixEngine::AnimationCurve* m_Curve = nullptr;
    TavixEngine::RectOffset* m_Offset = nullptr;
    TavixEngine::GUIStyle* m_Style = nullptr;
    ravlex::ArrayOf<TavixEngine::Gradient*>* m_Gradients = nullptr;
    ravlex::ArrayOf<TavixEngine::AnimationCurve*>* m_Curves = nullptr;
    ravlex::ArrayOf<TavixEngine::RectOffset*>* m_Offsets = nullptr;
    ravlex::ArrayOf<TavixEngine::GUIStyle*>* m_Styles = nullptr;
    ProbeSkin* m_Skin = nullptr;

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ProbeSkin)
RAVLEX_DECLARE_CLASS(e2e_scripts::WrappedValueProbe)
