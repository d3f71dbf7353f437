// DataToolScriptClasses: the script classes whose metadata file the data tool's tests hand to the tool.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace tool_test {

enum class Mood : int32_t { Calm = 0, Angry = 1 };

struct Stats {
    int32_t m_Level = 0;
    float m_Speed = 0;
};

// Every field kind the tests build and dump.
struct Hero : TavixEngine::MonoBehaviour {
    bool m_Alive = false;
    int32_t m_Lives = 0;
    float m_Speed = 0;
    ravlex::String* m_Title = nullptr;
    TavixEngine::Vector3 m_Spawn;
    TavixEngine::Color m_Tint;
    TavixEngine::Rect m_Area;
    Mood m_Mood = Mood::Calm;
    Stats m_Stats;
    Hero* m_Partner = nullptr;
    int32_t m_Secret = 0; // private: not stored
};

// A bool then an int, for the stored bytes.
struct Flag : TavixEngine::MonoBehaviour {
    bool m_On = false;
    int32_t m_Count = 0;
};

// A serializable class: stored inside the field that holds it.
struct Gear : ravlex::Object {
    int32_t m_Weight = 0;
    ravlex::String* m_Label = nullptr;
};

// Arrays and lists of the element kinds a game stores.
struct Pack : TavixEngine::MonoBehaviour {
    ravlex::ArrayOf<int32_t>* m_Ints = nullptr;
    ravlex::List<int16_t>* m_Shorts = nullptr;
    ravlex::ArrayOf<float>* m_Floats = nullptr;
    ravlex::ArrayOf<ravlex::String*>* m_Names = nullptr;
    ravlex::ArrayOf<TavixEngine::Vector3>* m_Points = nullptr;
    ravlex::ArrayOf<Pack*>* m_Links = nullptr;
    ravlex::ArrayOf<Stats>* m_Ranks = nullptr;
    ravlex::ArrayOf<Gear*>* m_Gears = nullptr;
    ravlex::List<int32_t>* m_Scores = nullptr;
    ravlex::List<ravlex::String*>* m_Tags = nullptr;
};

// The four engine values kept behind wrappers, single and in arrays, and a scriptable object asset.
struct Skin : TavixEngine::ScriptableObject {
    int32_t m_Level = 0;
    TavixEngine::Gradient* m_Fade = nullptr;
};
struct Looks : TavixEngine::MonoBehaviour {
    TavixEngine::Gradient* m_Gradient = nullptr;
    TavixEngine::AnimationCurve* m_Curve = nullptr;
    TavixEngine::RectOffset* m_Offset = nullptr;
    TavixEngine::GUIStyle* m_Style = nullptr;
    ravlex::ArrayOf<TavixEngine::Gradient*>* m_Gradients = nullptr;
    ravlex::ArrayOf<TavixEngine::AnimationCurve*>* m_Curves = nullptr;
    ravlex::ArrayOf<TavixEngine::RectOffset*>* m_Offsets = nullptr;
    ravlex::ArrayOf<TavixEngine::GUIStyle*>* m_Styles = nullptr;
    Skin* m_Skin = nullptr;
};

// Every field kind with a default that is not zero, for the fields a description leaves out; built by the
// constructor, as the runtime makes an instance.
struct Settled : TavixEngine::MonoBehaviour {
    Settled();
    RAVLEX_STAMP_CONSTRUCTOR(Settled, TavixEngine::MonoBehaviour)
    bool m_Awake = true;
    int32_t m_Lives = -7;
    float m_Speed = 2.25f;
    ravlex::String* m_Title = nullptr;
    TavixEngine::Vector3 m_Spawn{1.0f, -2.0f, 3.5f};
    TavixEngine::Rect m_Area{4.0f, 5.0f, 6.0f, 8.0f};
    Mood m_Mood = Mood::Angry;
    Stats m_Stats{11, 0.75f};
    Gear* m_Gear = nullptr;
    ravlex::ArrayOf<int32_t>* m_Steps = nullptr;
    ravlex::ArrayOf<Gear*>* m_Gears = nullptr;
    Settled* m_Partner = nullptr;
};

// Neither a script component nor a scriptable object.
struct Helper : ravlex::Object {
    int32_t m_Value = 0;
};

} // namespace tool_test

RAVLEX_DECLARE_CLASS(tool_test::Mood)
RAVLEX_DECLARE_CLASS(tool_test::Stats)
RAVLEX_DECLARE_CLASS(tool_test::Hero)
RAVLEX_DECLARE_CLASS(tool_test::Flag)
RAVLEX_DECLARE_CLASS(tool_test::Gear)
RAVLEX_DECLARE_CLASS(tool_test::Pack)
RAVLEX_DECLARE_CLASS(tool_test::Helper)
RAVLEX_DECLARE_CLASS(tool_test::Settled)
RAVLEX_DECLARE_CLASS(tool_test::Skin)
RAVLEX_DECLARE_CLASS(tool_test::Looks)
