// SelfDestroyer and SelfDestructionSpawner: destructions from inside a script component's own Awake and OnEnable.
#include "tests/e2e/scripts/SelfDestroyer.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {
namespace {

using TavixEngine::GameObject;
using TavixEngine::Object;

// The eight plans, in the order the spawner adds them; each game object is named by its plan.
struct PlanName {
    int32_t inOnEnable;
    int32_t gameObject;
    int32_t immediate;
};
// The rows count up in binary with the last flag changing fastest, so {1, 0, 1} means the
// component itself, with DestroyImmediate, from OnEnable. Start and Update both walk this table,
// so a row added here is spawned and also looked up.
constexpr PlanName kPlans[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};

// Builds the text that Start puts into a name and Update searches by, so both have to get it from
// here. The flags are plain integers, so a swapped pair would still compile. For 1, 0, 1 the
// result is "DestroyImmediate(this) in OnEnable".
std::string PlanText(int32_t inOnEnable, int32_t gameObject, int32_t immediate)
{
    return std::string(immediate != 0 ? "DestroyImmediate" : "Destroy") + (gameObject != 0 ? "(gameObject)" : "(this)") +
           " in " + (inOnEnable != 0 ? "OnEnable" : "Awake");
}

void LogLine(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
}

} // namespace

// One slot shared by all instances: it holds a single plan, which has to be taken before the next
// one is set.
SelfDestroyer::Plan SelfDestroyer::s_Next;

void SelfDestroyer::Log(const char* call)
{
    // Until Awake has stored the label, a call is logged under "?" instead of reading a null
    // string.
    LogLine("SelfDestroyer: " + (m_Label != nullptr ? ravlex::StringToUtf8(m_Label) : std::string("?")) + ": " + call);
}

void SelfDestroyer::DestroyAsPlanned(const char* callback)
{
    Log((std::string("destroying in ") + callback).c_str());
    Object* target = this;
    if (m_DestroyGameObject != 0)
        target = GetGameObject();
    if (m_Immediate != 0)
        Object::DestroyImmediate(target, false);
    else
        Object::Destroy(target, 0.0f);
}

void SelfDestroyer::Awake()
{
    // Only a spawned component finds a pending plan; one from the level keeps the values its
    // fields already hold. Emptying the slot keeps the plan from reaching a second component.
    if (s_Next.pending)
    {
        m_InOnEnable = s_Next.inOnEnable;
        m_DestroyGameObject = s_Next.gameObject;
        m_Immediate = s_Next.immediate;
        s_Next = Plan{};
    }
    // A damaged level can leave the component without its game object: a null-reference exception, as compiled
    // script code raises.
    m_Label = ravlex::NullCheck(GetGameObject())->get_name();
    Log("Awake");
    // Comes last, because the component or its game object may be gone afterwards; the label is
    // already stored for the calls that still log.
    if (m_InOnEnable == 0)
        DestroyAsPlanned("Awake");
}

void SelfDestroyer::OnEnable()
{
    Log("OnEnable");
    if (m_InOnEnable != 0)
        DestroyAsPlanned("OnEnable");
}

void SelfDestroyer::Start()
{
    Log("Start");
}

void SelfDestroyer::Update()
{
    Log("Update");
}

void SelfDestroyer::OnDestroy()
{
    Log("OnDestroy");
}

void SelfDestructionSpawner::Start()
{
    for (const PlanName& plan : kPlans)
    {
        const std::string name = "added " + PlanText(plan.inOnEnable, plan.gameObject, plan.immediate);
        GameObject* host = GameObject::New(ravlex::StringNew(name.c_str()));
        // Awake runs inside AddComponent, so the plan must be in the slot before that call. The
        // reset after it drops a plan that no Awake took.
        SelfDestroyer::s_Next = {true, plan.inOnEnable, plan.gameObject, plan.immediate};
        TavixEngine::Component* added = host->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<SelfDestroyer>()));
        SelfDestroyer::s_Next = {};
        LogLine("SelfDestructionSpawner: AddComponent for '" + name + "' returned " +
                (TavixEngine::Alive(added) ? "the component" : "null"));
    }
}

void SelfDestructionSpawner::Update()
{
    ++m_Frame;
    LogLine("SelfDestructionSpawner: frame " + std::to_string(m_Frame));
    // The equality test makes the search run once. It covers both origins, so the level's objects
    // must be named "loaded " plus the plan text to be found.
    if (m_Frame != 3)
        return;
    for (const char* origin : {"loaded ", "added "})
        for (const PlanName& plan : kPlans)
        {
            const std::string name = origin + PlanText(plan.inOnEnable, plan.gameObject, plan.immediate);
            const bool found = TavixEngine::Alive(GameObject::Find(ravlex::StringNew(name.c_str())));
            LogLine("SelfDestructionSpawner: '" + name + "' " + (found ? "found" : "gone"));
        }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SelfDestroyer, "Assembly-CSharp.dll", "E2E", "SelfDestroyer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_InOnEnable, m_DestroyGameObject, m_Immediate);
    b.Field("m_Label", &e2e_scripts::SelfDestroyer::m_Label, ravlex::FieldAttributes::Private);
    b.Method("Awake", &e2e_scripts::SelfDestroyer::Awake);
    b.Method("OnEnable", &e2e_scripts::SelfDestroyer::OnEnable);
    b.Method("Start", &e2e_scripts::SelfDestroyer::Start);
    b.Method("Update", &e2e_scripts::SelfDestroyer::Update);
    b.Method("OnDestroy", &e2e_scripts::SelfDestroyer::OnDestroy);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::SelfDestructionSpawner, "Assembly-CSharp.dll", "E2E", "SelfDestructionSpawner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame);
    b.Method("Start", &e2e_scripts::SelfDestructionSpawner::Start);
    b.Method("Update", &e2e_scripts::SelfDestructionSpawner::Update);
}
