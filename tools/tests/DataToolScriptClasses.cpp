// Registration of the data tool tests' script classes.
#include "tools/tests/DataToolScriptClasses.h"

#include "kits/ravlex/ClassBuilder.h"

using namespace tool_test;

// Registers the script classes of the header with ravlex, under the assembly and namespace that
// the tests' MonoScript descriptions name. Each body receives a builder b, which takes the parent
// class where there is one and then the fields. The order of the field calls matters, because the
// tests compare stored bytes and dumped text in that order. The test fixture writes these
// registrations to a metadata file, which is how the tool learns of the classes.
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
    // The private attribute keeps this field out of the stored data: a description that sets
    // m_Secret is refused with "no such field".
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
    // The Serializable flag goes with storing a Gear inside its holder: a dumped m_Gears element
    // shows m_Weight and m_Label, not a file and path ID.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    b.Field("m_Weight", &Gear::m_Weight);
    b.Field("m_Label", &Gear::m_Label);
}
RAVLEX_DEFINE_CLASS(Pack, "Assembly-CSharp.dll", "Game", "Pack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The byte test expects m_Ints, m_Shorts and the count of m_Floats directly after one another,
    // so these three must stay first and in this order.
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
// Has no parent on purpose: the tests expect the tool to refuse it as a component and to leave it
// out of the class list.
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

namespace {
Gear* MakeGear(int32_t weight, const char* label)
{
    Gear* gear = ravlex::New<Gear>();
    gear->m_Weight = weight;
    gear->m_Label = ravlex::StringNew(label);
    return gear;
}
} // namespace

// Sets the defaults that need runtime objects; the plain ones, such as m_Lives = -7, come from the
// initialisers in the header. m_Partner is not set here and stays null. The array sizes 3 and 2
// must cover the indices filled in the body, and the tests expect exactly these values in a dump.
Settled::Settled()
    : m_Title(ravlex::StringNew("north")), m_Gear(MakeGear(9, "rope")), m_Steps(ravlex::NewArray<int32_t>(3)),
      m_Gears(ravlex::NewArray<Gear*>(2))
{
    (*m_Steps)[0] = 5;
    (*m_Steps)[1] = -1;
    (*m_Steps)[2] = 40;
    (*m_Gears)[0] = MakeGear(2, "hook");
    (*m_Gears)[1] = MakeGear(-3, "net");
}

RAVLEX_DEFINE_CLASS(Settled, "Assembly-CSharp.dll", "Game", "Settled")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Awake", &Settled::m_Awake);
    b.Field("m_Lives", &Settled::m_Lives);
    b.Field("m_Speed", &Settled::m_Speed);
    b.Field("m_Title", &Settled::m_Title);
    b.Field("m_Spawn", &Settled::m_Spawn);
    b.Field("m_Area", &Settled::m_Area);
    b.Field("m_Mood", &Settled::m_Mood);
    b.Field("m_Stats", &Settled::m_Stats);
    b.Field("m_Gear", &Settled::m_Gear);
    b.Field("m_Steps", &Settled::m_Steps);
    b.Field("m_Gears", &Settled::m_Gears);
    b.Field("m_Partner", &Settled::m_Partner);
}
