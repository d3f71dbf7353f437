// Registration of the data tool tests' script classes.
#include "tools/tests/DataToolScriptClasses.h"

#include "kits/ravlex/ClassBuilder.h"

using namespace tool_test;

RAVLEX_DEFINE_CLASS(Mood, "Assembly-CSharp.dll", "Game", "Mood")
{
}
RAVLEX_DEFINE_CLASS(Stats, "Assembly-CSharp.dll", "Game", "Stats")
{
    b.Field("m_Level", &Stats::m_Level);
    b.Field("m_Speed", &Stats::m_Speed);
}
RAVLEX_DEFINE_CLASS(Hero, "Assembly-CSharp.dll", "Game", "Hero")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Alive", &Hero::m_Alive);
    b.Field("m_Lives", &Hero::m_Lives);
    b.Field("m_Speed", &Hero::m_Speed);
    b.Field("m_Title", &Hero::m_Title);
    b.Field("m_Spawn", &Hero::m_Spawn);
    b.Field("m_Tint", &Hero::m_Tint);
    b.Field("m_Area", &Hero::m_Area);
    b.Field("m_Mood", &Hero::m_Mood);
    b.Field("m_Stats", &Hero::m_Stats);
    b.Field("m_Partner", &Hero::m_Partner);
    b.Field("m_Secret", &Hero::m_Secret, ravlex::FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(Flag, "Assembly-CSharp.dll", "Game", "Flag")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_On", &Flag::m_On);
    b.Field("m_Count", &Flag::m_Count);
}
RAVLEX_DEFINE_CLASS(Gear, "Assembly-CSharp.dll", "Game", "Gear")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    b.Field("m_Weight", &Gear::m_Weight);
    b.Field("m_Label", &Gear::m_Label);
}
RAVLEX_DEFINE_CLASS(Pack, "Assembly-CSharp.dll", "Game", "Pack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Ints", &Pack::m_Ints);
    b.Field("m_Shorts", &Pack::m_Shorts);
    b.Field("m_Floats", &Pack::m_Floats);
    b.Field("m_Names", &Pack::m_Names);
    b.Field("m_Points", &Pack::m_Points);
    b.Field("m_Links", &Pack::m_Links);
    b.Field("m_Ranks", &Pack::m_Ranks);
    b.Field("m_Gears", &Pack::m_Gears);
    b.Field("m_Scores", &Pack::m_Scores);
    b.Field("m_Tags", &Pack::m_Tags);
}
RAVLEX_DEFINE_CLASS(Helper, "Assembly-CSharp.dll", "Game", "Helper")
{
    b.Field("m_Value", &Helper::m_Value);
}
RAVLEX_DEFINE_CLASS(Skin, "Assembly-CSharp.dll", "Game", "Skin")
{
    b.Parent<TavixEngine::ScriptableObject>();
    RAVLEX_FIELDS(m_Level, m_Fade);
}
RAVLEX_DEFINE_CLASS(Looks, "Assembly-CSharp.dll", "Game", "Looks")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Gradient, m_Curve, m_Offset, m_Style, m_Gradients, m_Curves, m_Offsets, m_Styles, m_Skin);
}
