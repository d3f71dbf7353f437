// Registration of the tests' script classes.
#include "kits/ravlex/tests/TestClasses.h"

using namespace ravlex_test;
namespace FieldAttributes = ravlex::FieldAttributes;
namespace MethodAttributes = ravlex::MethodAttributes;

// Starts at 0, and the static constructor registered for Enemy below sets 5, so the value tells
// whether that constructor has run.
int32_t Enemy::s_Spawned = 0;

RAVLEX_DEFINE_CLASS(Vector3, "TavixEngine.dll", "TavixEngine", "Vector3")
{
    b.Field("x", &Vector3::x);
    b.Field("y", &Vector3::y);
    b.Field("z", &Vector3::z);
    // The script name has the form of a property getter and differs from the C++ name; a lookup by
    // name has to use the registered text.
    b.Method("get_sqrMagnitude", &Vector3::SqrMagnitude);
}
RAVLEX_DEFINE_CLASS(Team, "Assembly-CSharp.dll", "Game", "Team")
{
    b.Value("Red", Team::Red);
    b.Value("Blue", Team::Blue);
}
RAVLEX_DEFINE_CLASS(Layer, "Assembly-CSharp.dll", "Game", "Layer")
{
    b.Value("Ground", Layer::Ground);
    b.Value("Air", Layer::Air);
}
RAVLEX_DEFINE_CLASS(IHittable, "Assembly-CSharp.dll", "Game", "IHittable")
{
    // The flags are spelled out because the C++ method is pure virtual: there is no body here, and
    // Enemy supplies one.
    b.Method("Hit", &IHittable::Hit, MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::Abstract);
}
RAVLEX_DEFINE_CLASS(SerializeField, "TavixEngine.dll", "TavixEngine", "SerializeField")
{
    b.Parent<ravlex::Attribute>();
}
RAVLEX_DEFINE_CLASS(EngineObject, "TavixEngine.dll", "TavixEngine", "Object")
{
    b.Field("m_InstanceID", &EngineObject::m_InstanceID, FieldAttributes::Private);
    b.Field("m_CachedPtr", &EngineObject::m_CachedPtr, FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(Actor, "Assembly-CSharp.dll", "Game", "Actor")
{
    b.Parent<EngineObject>().Flags(ravlex::TypeAttributes::Serializable);
    b.Field("m_Health", &Actor::m_Health);
    // The attribute call is chained to the field, so it marks m_Name alone.
    b.Field("m_Name", &Actor::m_Name, FieldAttributes::Private).Attribute<SerializeField>();
    b.Field("m_Position", &Actor::m_Position);
    b.VirtualMethod("Describe", &Actor::Describe);
    b.Method("Reset", &Actor::Reset);
    b.Method("Count", &Actor::Count);
}
RAVLEX_DEFINE_CLASS(Enemy, "Assembly-CSharp.dll", "Game", "Enemy")
{
    b.Parent<Actor>().Interface<IHittable>().ClassAttribute<SerializeField>();
    b.Field("m_Team", &Enemy::m_Team);
    b.Field("m_Next", &Enemy::m_Next);
    b.Field("m_Path", &Enemy::m_Path);
    b.StaticField("s_Spawned", &Enemy::s_Spawned);
    // A literal has no C++ member behind it; its value exists only in this registration.
    b.Literal("kMaxHealth", int32_t{250});
    b.VirtualMethod("Describe", &Enemy::Describe);
    b.VirtualMethod("Hit", &Enemy::Hit);
    // The cast names the signature wanted. This Reset takes a value, while the one registered for
    // Actor under the same name takes none.
    b.Method("Reset", static_cast<void (Enemy::*)(int32_t)>(&Enemy::Reset));
    // Adds a second entry named Reset, with no function given, so within Enemy the name alone does
    // not pick out one method.
    b.GenericMethodDefinition("Reset", 0);
    b.StaticConstructor([] { Enemy::s_Spawned = 5; });
}

// The offsets stop the build if a field is moved or added ahead of these. The four-byte ID at 16
// is followed by four bytes of padding, as the pointer needs alignment to 8, and Actor's own
// fields start at 32.
RAVLEX_STATIC_ASSERT_OFFSET(EngineObject, m_InstanceID, 16)
RAVLEX_STATIC_ASSERT_OFFSET(EngineObject, m_CachedPtr, 24)
RAVLEX_STATIC_ASSERT_OFFSET(Actor, m_Health, 32)
static_assert(sizeof(Vector3) == 12);
