// UtilitiesProbe: the utilities level's steps, each logged as "Util...: " lines the e2e test reads.
#include "tests/e2e/utils_probe/UtilitiesProbe.h"

#include "game/services/DepthSortItem.h"
#include "game/services/DigitDisplay.h"
#include "game/services/EventHub.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(parts));
}

ravlex::String* FlagText(bool flag)
{
    return Text(flag ? "true" : "false");
}

// The names the probe's handlers listen on; none is permanent, so a load forgets them.
constexpr const char* kScoreEvent = "probe.score";
constexpr const char* kFlagsEvent = "probe.flags";

} // namespace

void UtilitiesProbe::Update()
{
    // Counted before the tests, so the first update is frame 1 and an m_LoadFrame of 0 never
    // matches.
    ++frameNumber;
    // The second frame: every item registered in its start, the digits collected in theirs.
    if (frameNumber == 2)
    {
        if (TavixEngine::Alive(m_Display))
        {
            m_Display->ShowNumber(m_Number);
            Log({Text("UtilNumber: "), ravlex::Int32ToString(m_Number)});
        }
        // The items decide which level this is: with a null or empty array the probe takes it for
        // the one after the load.
        if (m_Items != nullptr && m_Items->Length() > 0)
        {
            LogDepths("registered");
            if (TavixEngine::Alive(m_Moved))
            {
                auto* transform = game::AsClass<TavixEngine::Transform>(m_Moved->GetTransform());
                TavixEngine::Vector3 position = transform->GetPosition();
                position.y = m_MoveToY;
                transform->SetPosition(position);
                // The changed copy of the position is written back before this, so that the new
                // registration finds the item at its new y; the second set of depth lines shows
                // the z it has afterwards.
                m_Moved->Unregister();
                m_Moved->Register();
            }
            LogDepths("moved");
            UseHub();
        }
        else
        {
            AfterLoad();
        }
    }
    // Stands after the block above, so with m_LoadFrame 2 the second frame's steps are logged
    // before the load is asked for.
    if (frameNumber == m_LoadFrame && m_NextLevel != nullptr && m_NextLevel->Length() > 0)
    {
        Log({Text("UtilLoad: "), m_NextLevel});
        TavixEngine::Application::LoadLevelByName(m_NextLevel);
    }
}

// Needs a non-null m_Items, which Update checks before calling. Null or destroyed items get no
// line, so a phase can log fewer lines than the array has elements.
void UtilitiesProbe::LogDepths(const char* phase)
{
    for (int32_t i = 0; i < m_Items->Length(); ++i)
    {
        game::DepthSortItem* item = (*m_Items)[i];
        if (!TavixEngine::Alive(item))
            continue;
        auto* transform = game::AsClass<TavixEngine::Transform>(item->GetTransform());
        Log({Text("UtilDepth: "), Text(phase), Text(" "), item->get_name(), Text(" "),
             ravlex::SingleToString(transform->GetPosition().z)});
    }
}

void UtilitiesProbe::UseHub()
{
    // One callback object serves both adds and the removal, so the hub is handed the same handler
    // each time.
    auto* score = game::EventCallbackOf<int32_t>::Create(this, &UtilitiesProbe::HeardScore);
    game::EventHub::AddHandler(Text(kScoreEvent), score);
    // The same handler a second time: the number of score lines after the first raise shows how
    // the hub treats a duplicate. The raise after the single removal sends m_Number + 1, so with 7
    // its lines would read 8 and stay distinct.
    game::EventHub::AddHandler(Text(kScoreEvent), score);
    game::EventHub::AddHandler(Text(kFlagsEvent),
                               game::EventCallbackOf<ravlex::String*, bool, bool>::Create(this, &UtilitiesProbe::HeardFlags));
    game::EventHub::Raise(Text(kScoreEvent), m_Number);
    game::EventHub::RemoveHandler(Text(kScoreEvent), score);
    game::EventHub::Raise(Text(kScoreEvent), m_Number + 1);
    game::EventHub::Raise(Text(kFlagsEvent), Text("sound"), true, false);
    game::EventHub::PrintEventTable();
}

void UtilitiesProbe::AfterLoad()
{
    Log({Text("UtilLevel: "), TavixEngine::Application::get_loadedLevelName()});
    game::EventHub::PrintEventTable();
    // UseHub leaves its flags handler in the hub, so a handler that outlived the load would show
    // itself in these two raises as a UtilHeard line with 99 or "after".
    game::EventHub::Raise(Text(kScoreEvent), 99);
    game::EventHub::Raise(Text(kFlagsEvent), Text("after"), false, false);
    TavixEngine::GameObject* kept = TavixEngine::GameObject::Find(Text("Kept"));
    Log({Text("UtilKept: "), FlagText(TavixEngine::Alive(kept))});
}

// Static, so the probe arrives as target, the this that UseHub gave to Create. The cast is
// unchecked and holds only while the callback is made with a UtilitiesProbe.
void UtilitiesProbe::HeardScore(ravlex::Object* target, int32_t value)
{
    Log({Text("UtilHeard: "), ravlex::Int32ToString(static_cast<UtilitiesProbe*>(target)->frameNumber),
         Text(" score "), ravlex::Int32ToString(value)});
}

void UtilitiesProbe::HeardFlags(ravlex::Object* target, ravlex::String* text, bool first, bool second)
{
    Log({Text("UtilHeard: "), ravlex::Int32ToString(static_cast<UtilitiesProbe*>(target)->frameNumber),
         Text(" flags "), text, Text(" "), FlagText(first), Text(" "), FlagText(second)});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::UtilitiesProbe, "Assembly-CSharp.dll", "E2E", "UtilitiesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Display, m_Items, m_Moved, m_MoveToY, m_Number, m_NextLevel, m_LoadFrame);
    RAVLEX_FIELD(frameNumber, ravlex::FieldAttributes::Private);
}
