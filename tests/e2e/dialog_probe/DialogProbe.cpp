// DialogProbe: each step goes to the log through Debug.Log with the frame's game time.
#include "tests/e2e/dialog_probe/DialogProbe.h"
#include "tests/e2e/dialog_probe/ProbeLines.h"

#include "game/menus/AnimationHelpers.h"
#include "game/menus/CountdownLabel.h"
#include "game/menus/MenuWidgets.h"
#include "game/names/MenuNames.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <limits>
#include <string>

namespace e2e_scripts {

namespace {

// The probe's frames (counted from its first Update) of the countdown's ticks, each with the count it starts from
// (a negative start: the count goes on from where it is, the siblings' renderers turned on again first).
struct CountdownStep {
    int32_t frame;
    float start;
};
// These two are markers, not counts. TickCountdown compares them exactly: -1 calls ResetTime and
// -2 turns the siblings' renderers back on. Any other start goes to SetRemaining, so a step cannot
// use -1 or -2 as a real count.
constexpr float kAfterReset = -1;
constexpr float kGoOn = -2;
// Frame 4 sets the count to 2, and frames 5 to 7 tick on without setting it again. No entry
// follows frame 7, so the probe's own ticks end there.
constexpr CountdownStep kCountdownSteps[] = {{1, kAfterReset}, {2, 90061}, {3, 60.5f}, {4, 2}, {5, kGoOn},
                                             {6, kGoOn}, {7, kGoOn}};
// Where the reward icon's copy stands, and the kind it shows.
constexpr float kRewardX = 120;
constexpr float kRewardY = 520;
// Must lie in 0 to 4, the kinds whose looks are logged; kind 2 is the third flag after "looks".
constexpr int32_t kRewardKind = 2;
constexpr int32_t kBarValue = -25;
constexpr const char* kBarLabel = "Power";
constexpr const char* kTitle = "Connection lost";
constexpr const char* kMessage = "Try again now?";
// The frame of the pause clip's report once its event has held it a while.
constexpr int32_t kHoldReportFrame = 30;
// The frames the probe spawns the pooled effect in: after the dialog's click, and again once the first is back.
constexpr int32_t kBurstFrames[] = {30, 45};
// The frame the answer cases run on the prefab's copy (once the tapped answer's screenshot is kept), and the one
// that finds a copy closed with destroy-on-close gone.
constexpr int32_t kCasesFrame = 50;
constexpr int32_t kDestroyedFrame = kCasesFrame + 1;
// How many frames after each of its pauses the probe asks the counting pause to resume or leave.
constexpr int32_t kResumeDelay = 5;

using probe_lines::Flag;
using probe_lines::Number;

void Log(const std::string& line)
{
    probe_lines::Log("Dialog: ", line);
}

// Lets a null string be logged; the line then reads the same as for a string that holds the word
// null.
std::string Text(ravlex::String* text)
{
    return text == nullptr ? "null" : ravlex::StringToUtf8(text);
}

// The null check covers the object, not the component found on it, so callers that need the
// component wrap the result in a NullCheck of their own.
template <class T>
T* ComponentOf(TavixEngine::GameObject* object)
{
    return game::AsClass<T>(ravlex::NullCheck(object)->GetComponent(game::TypeOf<T>()));
}

std::string MeshText(TavixEngine::GameObject* holder)
{
    return Text(ravlex::NullCheck(ComponentOf<game::sp2dTextMesh>(holder))->CurrentText());
}

// The outcome is logged before the return, so a miss leaves a line too. The result is null on a
// miss, and callers test it with Alive before use.
TavixEngine::GameObject* Instantiate(const char* path)
{
    TavixEngine::Object* prefab =
        TavixEngine::Resources::Load(ravlex::StringNew(path), game::TypeOf<TavixEngine::GameObject>());
    Log(std::string("prefab ") + path + " " + Flag(TavixEngine::Alive(prefab)));
    if (!TavixEngine::Alive(prefab))
        return nullptr;
    return static_cast<TavixEngine::GameObject*>(TavixEngine::Object::InstantiateClone(prefab));
}

// The countdown's four siblings' renderers, in the registry's order.
TavixEngine::Renderer* SiblingRenderer(game::CountdownLabel* label, const char* name)
{
    // The search goes up to the label's parent and down again by name, so the four objects must be
    // findable from that parent. Each needs a renderer, because callers use the result directly.
    auto* own = ravlex::NullCheck(game::AsClass<TavixEngine::Transform>(label->GetTransform()));
    TavixEngine::Transform* parent = ravlex::NullCheck(own->GetParent());
    TavixEngine::Transform* sibling = ravlex::NullCheck(parent->Find(ravlex::StringNew(name)));
    return game::AsClass<TavixEngine::Renderer>(ravlex::NullCheck(sibling)->get_renderer());
}

// This order is also the order of the four flags after "siblings" in a countdown line.
constexpr const char* kSiblings[] = {game::names::ExpiryHiddenA, game::names::ExpiryHiddenB,
                                     game::names::ExpiryHiddenC, game::names::ExpiryHiddenD};

// Turning the renderers on before a tick makes that tick's effect visible: a flag that reads off
// afterwards was turned off since this call.
void ShowSiblings(game::CountdownLabel* label)
{
    for (const char* name : kSiblings)
        SiblingRenderer(label, name)->set_enabled(true);
}

// The answers the cases' handlers heard, each with whether the dialog's object was active then, and the probe whose
// cases are running (set only for the length of the run).
std::string s_answers;
// Heard and Retry go through this pointer and not through the delegate's target, so it has to be
// set before any case presses a button.
DialogProbe* s_probe = nullptr;

void Heard(const char* word)
{
    // Each entry brings its own leading space because the case line appends the list straight
    // after "heard"; with no handler called the list adds nothing. The flag is read inside the
    // handler, so it tells whether the dialog was already closed when it called back.
    s_answers += std::string(" ") + word + " " + Flag(s_probe->m_Dialog->get_activeSelf());
}

// The word is a template argument, so each word gets its own plain function, and the delegate
// needs no extra state to know what to record.
template <const char* Word>
void Record(ravlex::Object*)
{
    Heard(Word);
}
// Named arrays, because a string literal cannot be used as a template argument.
constexpr char kOk[] = "ok";
constexpr char kConfirm[] = "confirm";
constexpr char kCancel[] = "cancel";
constexpr char kFirst[] = "first";
constexpr char kSecond[] = "second";

using Callback = game::ConfirmDialog::DialogCallback;
// The probe is bound as the delegate's target, although Record ignores that argument.
template <const char* Word>
Callback* Recording(DialogProbe* probe)
{
    return Callback::Create(probe, &Record<Word>);
}

ravlex::String* S(const char* text)
{
    return ravlex::StringNew(text);
}

// The retry pattern: the confirm handler shows the same dialog again, and its caller shows the object.
void Retry(ravlex::Object*)
{
    // This runs in the middle of the dialog's own OnConfirm. Heard comes last so that its flag is
    // read after the object has been turned on again.
    auto* dialog = ComponentOf<game::ConfirmDialog>(s_probe->m_Dialog);
    dialog->ShowTwoButtons(S("Retry"), S("Still offline?"), nullptr, nullptr);
    s_probe->m_Dialog->SetActive(true);
    Heard("retry");
}

// One row of the table: show prepares the dialog and press is the member function that answers it.
// The lambdas capture nothing, which is what lets them convert to the plain function pointer.
struct AnswerCase {
    const char* name;
    void (*show)(DialogProbe*, game::ConfirmDialog*);
    void (game::ConfirmDialog::*press)();
};

// The rows run in order on one dialog, so each starts from whatever the row before left behind.
// Keep the order when adding rows: "reset" and "kept" get their meaning from it.
const AnswerCase kAnswerCases[] = {
    {"reset", [](DialogProbe*, game::ConfirmDialog* d) {
         // The flag is set before the show here, while the destroy case sets it after. The later
         // rows need the same dialog alive, so they depend on the show clearing the flag.
         d->SetDestroyOnClose(true);
         d->ShowMessage(S("a"), S("b"));
     }, &game::ConfirmDialog::OnOk},
    {"ok", [](DialogProbe* p, game::ConfirmDialog* d) {
         // The "kept" row after this one shows a message with no callback, so if this callback
         // were still held, "ok" would turn up in that row's heard list. That row also swaps the
         // texts, which makes its title "b" where its neighbours pass "a".
         d->ShowMessageWithCallback(S("a"), S("b"), Recording<kOk>(p));
     }, &game::ConfirmDialog::OnOk},
    {"kept", [](DialogProbe*, game::ConfirmDialog* d) { d->ShowMessage(S("b"), S("a")); }, &game::ConfirmDialog::OnOk},
    {"cancel", [](DialogProbe* p, game::ConfirmDialog* d) {
         // The two handlers record different words, so the line tells which of them the cancel
         // press reached.
         d->ShowTwoButtons(S("a"), S("b"), Recording<kConfirm>(p), Recording<kCancel>(p));
     }, &game::ConfirmDialog::OnCancel},
    {"combined", [](DialogProbe* p, game::ConfirmDialog* d) {
         // Two delegates are joined into one callback, so a single press can record both words,
         // and their order in the line is the order of the calls. The cast is needed to pass the
         // combined delegate as a dialog callback.
         auto* both = static_cast<Callback*>(ravlex::DelegateCombine(Recording<kFirst>(p), Recording<kSecond>(p)));
         d->ShowMessageWithCallback(S("a"), S("b"), both);
     }, &game::ConfirmDialog::OnOk},
    {"retry", [](DialogProbe* p, game::ConfirmDialog* d) {
         // The title and active flag are logged after the press, so they show whether the second
         // show made by Retry outlasted the closing of the first.
         d->ShowTwoButtons(S("a"), S("b"), Callback::Create(p, &Retry), nullptr);
     }, &game::ConfirmDialog::OnConfirm},
};

} // namespace

// Needs a live m_Dialog, which Update checks. It ends by having the dialog destroyed, so nothing
// after it may count on m_Dialog.
void DialogProbe::RunAnswerCases()
{
    s_probe = this;
    auto* dialog = ravlex::NullCheck(ComponentOf<game::ConfirmDialog>(m_Dialog));
    for (const AnswerCase& answer : kAnswerCases)
    {
        // Shown as a screen shows it: its object on, then the dialog's show.
        m_Dialog->SetActive(true);
        // Cleared after the object is turned on and before the show, so the list holds only what
        // this case's show and press cause.
        s_answers.clear();
        answer.show(this, dialog);
        // The button flags are taken between show and press, because the press may close the
        // dialog or, in the retry case, show it with other buttons.
        std::string buttons = std::string(" ok ") + Flag(dialog->okButton->get_activeSelf()) + " confirm " +
                              Flag(dialog->confirmButton->get_activeSelf()) + " cancel " +
                              Flag(dialog->cancelButton->get_activeSelf());
        (dialog->*answer.press)();
        Log(std::string("case ") + answer.name + buttons + " heard" + s_answers + " active " +
            Flag(m_Dialog->get_activeSelf()) + " title '" + MeshText(dialog->titleText) + "'");
    }
    // Destroy-on-close: the handler runs in the press frame, the object is gone from the next.
    m_Dialog->SetActive(true);
    s_answers.clear();
    // Here the flag follows the show, the reverse of the "reset" row, so that the show cannot undo
    // it before the press.
    dialog->ShowTwoButtons(S("a"), S("b"), Recording<kConfirm>(this), nullptr);
    dialog->SetDestroyOnClose(true);
    dialog->OnConfirm();
    // Logged in the press frame; Update logs the alive flag again one frame later, at frame 51,
    // and the two lines together show when the object goes.
    Log("case destroy frame " + std::to_string(m_Frame) + " heard" + s_answers + " alive " +
        Flag(TavixEngine::Alive(m_Dialog)));
    // The handlers reach the probe only while its cases run.
    s_probe = nullptr;
}

// The text and the flags are read after the tick, so a line shows what that tick left.
// FeedBadInput uses it too, for its bad counts.
void DialogProbe::TickAndReport()
{
    m_Countdown->Tick();
    std::string siblings;
    for (const char* name : kSiblings)
        siblings += std::string(" ") + Flag(SiblingRenderer(m_Countdown, name)->get_enabled());
    Log("countdown frame " + std::to_string(m_Frame) + " '" +
        MeshText(static_cast<TavixEngine::GameObject*>(m_Countdown->GetGameObject())) + "' siblings" + siblings);
}

void DialogProbe::Start()
{
    game::GameServices::Instance()->Initialize();
    // Update has to outlive the level change to log the new level's name, so the probe's object
    // must not be destroyed with its level.
    TavixEngine::Object::DontDestroyOnLoad(GetGameObject());

    // The dialog, the reward icon and the bar row are each tested with Alive, so one that is
    // missing skips its own lines and leaves the others running.
    m_Dialog = Instantiate(game::names::MessagePopupResource);
    if (TavixEngine::Alive(m_Dialog))
    {
        auto* dialog = ravlex::NullCheck(ComponentOf<game::ConfirmDialog>(m_Dialog));
        // The probe is the target of both delegates; Confirmed and Cancelled are static and get it
        // back by casting that argument.
        dialog->ShowTwoButtons(ravlex::StringNew(kTitle), ravlex::StringNew(kMessage),
                               game::ConfirmDialog::DialogCallback::Create(this, &Confirmed),
                               game::ConfirmDialog::DialogCallback::Create(this, &Cancelled));
        Log(std::string("shown ok ") + Flag(dialog->okButton->get_activeSelf()) + " confirm " +
            Flag(dialog->confirmButton->get_activeSelf()) + " cancel " + Flag(dialog->cancelButton->get_activeSelf()));
        Log("title '" + MeshText(dialog->titleText) + "' message '" + MeshText(dialog->messageText) + "'");
        auto* button = ravlex::NullCheck(ComponentOf<game::sp2dButton>(dialog->confirmButton));
        Log("confirm camera " +
            (TavixEngine::Alive(button->viewCamera) ? Text(button->viewCamera->get_name()) : std::string("none")));
    }

    m_Reward = Instantiate(game::names::RewardIconPrefabPath);
    if (TavixEngine::Alive(m_Reward))
    {
        auto* transform = static_cast<TavixEngine::Transform*>(m_Reward->get_transform());
        transform->SetPosition({kRewardX, kRewardY, 0});
        auto* icon = ravlex::NullCheck(ComponentOf<game::RewardIcon>(m_Reward));
        // Flags are logged for all five kinds, not just the chosen one, so a look left on by
        // mistake can be seen as well.
        icon->Show(kRewardKind);
        std::string looks;
        for (int32_t kind = 0; kind < 5; ++kind)
            looks += std::string(" ") + Flag(icon->LookOf(kind)->get_activeSelf());
        Log("reward kind " + std::to_string(kRewardKind) + " at " + Number(kRewardX) + " " + Number(kRewardY) +
            " looks" + looks);
    }

    if (TavixEngine::Alive(m_BarRow))
    {
        // Setup runs before the size and position are read, so the line shows the layout made for
        // the value -25.
        m_BarRow->Setup(ravlex::StringNew(kBarLabel), kBarValue);
        auto* sliced = ravlex::NullCheck(ComponentOf<game::sp2dSlicedSprite>(m_BarRow->bar));
        TavixEngine::Vector2 size = sliced->get_PanelSize();
        TavixEngine::Vector3 number =
            static_cast<TavixEngine::Transform*>(m_BarRow->numberText->get_transform())->GetPosition();
        Log("bar size " + Number(size.x) + " " + Number(size.y) + " number at " + Number(number.x) + " " +
            Number(number.y) + " " + Number(number.z) + " label '" + MeshText(m_BarRow->labelText) + "' number '" +
            MeshText(m_BarRow->numberText) + "'");
    }
}

// Called once a frame in bad input mode. Frames 2 to 8 each have a step; on other frames it does
// nothing.
void DialogProbe::FeedBadInput()
{
    // One step a frame, so a step that raises leaves the next ones to their own frames.
    constexpr float kBadCounts[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    // Null when the dialog is gone. That matters on frame 4 alone, where NullCheck tests it;
    // frames 2 and 3 use dialogs of their own.
    auto* dialog = TavixEngine::Alive(m_Dialog) ? ComponentOf<game::ConfirmDialog>(m_Dialog) : nullptr;
    switch (m_Frame)
    {
    case 2:
        // Logged before the call, so the line is there even if the show raises; the same holds for
        // the next step.
        Log("show without OK");
        m_NoOk->ShowMessage(ravlex::StringNew(kTitle), ravlex::StringNew(kMessage));
        break;
    case 3:
        Log("show without title");
        m_NoTitle->ShowTwoButtons(ravlex::StringNew(kTitle), ravlex::StringNew(kMessage), nullptr, nullptr);
        break;
    case 4:
        ravlex::NullCheck(dialog)->ShowMessage(nullptr, nullptr);
        Log("null texts title '" + MeshText(dialog->titleText) + "' message '" + MeshText(dialog->messageText) +
            "' ok " + Flag(dialog->okButton->get_activeSelf()));
        break;
    case 5:
    {
        auto* icon = ravlex::NullCheck(ComponentOf<game::RewardIcon>(m_Reward));
        // Start left kind 2 showing, so every look is turned off first; any flag on afterwards
        // comes from Show(-1).
        for (int32_t kind = 0; kind < 5; ++kind)
            icon->LookOf(kind)->SetActive(false);
        icon->Show(-1);
        std::string looks;
        for (int32_t kind = 0; kind < 5; ++kind)
            looks += std::string(" ") + Flag(icon->LookOf(kind)->get_activeSelf());
        Log("reward kind -1 looks" + looks);
        break;
    }
    case 6:
    case 7:
    case 8:
    {
        ShowSiblings(m_Countdown);
        // The index follows the case labels: frame 6 takes entry 0 (not a number), 7 takes entry 1
        // (plus infinity) and 8 takes entry 2 (minus infinity). Change the labels and the array
        // together.
        m_Countdown->SetRemaining(kBadCounts[m_Frame - 6]);
        TickAndReport();
        break;
    }
    default:
        break;
    }
}

// The active flag is read inside the handler, so the line tells whether the dialog's object was
// still on when it called back.
void DialogProbe::Confirmed(ravlex::Object* target)
{
    auto* probe = static_cast<DialogProbe*>(target);
    Log(std::string("confirm frame ") + std::to_string(probe->m_Frame) + " dialog active " +
        Flag(probe->m_Dialog->get_activeSelf()));
}

void DialogProbe::Cancelled(ravlex::Object* target)
{
    Log(std::string("cancel frame ") + std::to_string(static_cast<DialogProbe*>(target)->m_Frame));
}

void DialogProbe::TickCountdown()
{
    for (const CountdownStep& step : kCountdownSteps)
    {
        if (step.frame != m_Frame)
            continue;
        // Comparing floats for equality works here because the table's values are copies of these
        // same constants.
        if (step.start == kAfterReset)
            m_Countdown->ResetTime();
        else if (step.start == kGoOn)
            ShowSiblings(m_Countdown);
        else
            m_Countdown->SetRemaining(step.start);
        TickAndReport();
    }
}

// Follows two separate animations by comparing with the values of the last report. It runs from
// LateUpdate, so it sees what this frame's updates changed.
void DialogProbe::ReportPauses()
{
    if (TavixEngine::Alive(m_Paused) && m_Paused->GetStateCount() > 0)
    {
        TavixEngine::AnimationState* state = m_Paused->GetStateAtIndex(0);
        // One line for each change of speed, plus one at frame 30 whatever the speed, whose time
        // shows where the clip stands after the hold.
        if (state->get_speed() != m_LastSpeed || m_Frame == kHoldReportFrame)
            Log("pause frame " + std::to_string(m_Frame) + " speed " + Number(state->get_speed()) + " time " +
                Number(state->get_time()));
        m_LastSpeed = state->get_speed();
    }
    if (TavixEngine::Alive(m_Counted) && m_Counted->pauseCount != m_LastCount)
    {
        m_LastCount = m_Counted->pauseCount;
        // Starts the wait that Update counts: a pause noticed at frame 12 is answered at frame 17.
        m_CountFrame = m_Frame;
        TavixEngine::AnimationState* state =
            game::AsClass<TavixEngine::Animation>(m_Counted->get_animation())->GetStateAtIndex(0);
        Log("count " + std::to_string(m_LastCount) + " frame " + std::to_string(m_Frame) + " text '" +
            MeshText(m_Counted->textObject) + "' speed " + Number(state->get_speed()));
    }
}

void DialogProbe::Update()
{
    // Counted up before anything else, so the first Update is frame 1. It also means a step that
    // raises cannot run again: the next Update is already on the next number.
    ++m_Frame;
    if (m_BadInput)
    {
        // Bad input mode replaces the ordinary steps: the return below skips the countdown table,
        // answer cases, bursts and level check. LateUpdate still makes its reports.
        FeedBadInput();
        if (m_Frame == 20)
            Log("frame 20 effect " + std::string(Flag(TavixEngine::Alive(m_Effect))));
        return;
    }
    if (TavixEngine::Alive(m_Countdown))
        TickCountdown();
    // The cases run on the dialog that Start showed, so they must wait until its real answer has
    // been given; they replace its texts and handlers.
    if (m_Frame == kCasesFrame && TavixEngine::Alive(m_Dialog))
        RunAnswerCases();
    if (m_Frame == kDestroyedFrame)
        Log("case destroy frame " + std::to_string(m_Frame) + " alive " + Flag(TavixEngine::Alive(m_Dialog)));
    for (int32_t frame : kBurstFrames)
        if (frame == m_Frame && m_EffectPool != nullptr)
            SpawnBurst();
    // The flag keeps this to one line for the run. An effect that was never set counts as gone and
    // is reported at the first Update.
    if (!m_EffectGone && !TavixEngine::Alive(m_Effect))
    {
        m_EffectGone = true;
        Log("effect destroyed frame " + std::to_string(m_Frame));
    }
    // The count test keeps this quiet until a first pause is seen. Matching the exact frame makes
    // one request for each pause; another pause within the five frames would start the wait again.
    if (TavixEngine::Alive(m_Counted) && m_LastCount > 0 && m_Frame == m_CountFrame + kResumeDelay)
    {
        m_Counted->ResumeOrLeave();
        TavixEngine::AnimationState* state =
            game::AsClass<TavixEngine::Animation>(m_Counted->get_animation())->GetStateAtIndex(0);
        Log("resume count " + std::to_string(m_LastCount) + " speed " + Number(state->get_speed()));
    }
    ravlex::String* level = TavixEngine::Application::get_loadedLevelName();
    // The level stays loaded for many frames, so m_Left limits the report to the first of them.
    if (!m_Left && Text(level) == game::names::ScoreResultsNextScene)
    {
        m_Left = true;
        Log("level " + Text(level) + " frame " + std::to_string(m_Frame));
    }
}

void DialogProbe::SpawnBurst()
{
    // Replaces the effect being watched, so the first one has to be back before frame 45 or its
    // despawn line would be lost.
    m_Burst = game::ObjectPool::SpawnByName(m_EffectPool);
    if (!TavixEngine::Alive(m_Burst))
    {
        Log("burst spawn frame " + std::to_string(m_Frame) + " none");
        return;
    }
    // Set only after a spawn that succeeded; ReportBurst does nothing until then.
    m_BurstOut = true;
    auto* sprite = ravlex::NullCheck(ComponentOf<game::sp2dAnimatedSprite>(m_Burst));
    // The name is logged at spawn and at despawn, so the lines of the two bursts can be compared.
    Log("burst spawn frame " + std::to_string(m_Frame) + " " + Text(m_Burst->get_name()) + " animating " +
        Flag(sprite->get_IsAnimating()));
}

void DialogProbe::ReportBurst()
{
    if (!m_BurstOut || !TavixEngine::Alive(m_Burst))
        return;
    // The pool keeps a returned object alive, so its return is read from isSpawned and not from
    // Alive. Clearing m_BurstOut gives one despawn line for each spawn.
    if (!ravlex::NullCheck(ComponentOf<game::PooledObject>(m_Burst))->isSpawned)
    {
        m_BurstOut = false;
        Log("burst despawn frame " + std::to_string(m_Frame) + " " + Text(m_Burst->get_name()));
    }
}

void DialogProbe::LateUpdate()
{
    // Both reports belong here because LateUpdate comes after all the Update calls of the frame,
    // including the ones that pause clips or return effects.
    ReportPauses();
    ReportBurst();
    // After every behaviour's first update.
    if (m_Frame == 1 && TavixEngine::Alive(m_Watcher))
        Log(std::string("watcher frame 1 enabled ") + Flag(m_Watcher->get_enabled()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::DialogProbe, "Assembly-CSharp.dll", "E2E", "DialogProbe")
{
    using T = e2e_scripts::DialogProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    // These are the probe's inputs, with default attributes; the fields registered one by one
    // below are its running state and are marked Private.
    RAVLEX_FIELDS(m_Countdown, m_BarRow, m_Counted, m_Paused, m_Effect, m_Watcher, m_EffectPool, m_NoOk, m_NoTitle,
                  m_BadInput);
    b.Field("m_Dialog", &T::m_Dialog, ravlex::FieldAttributes::Private);
    b.Field("m_Reward", &T::m_Reward, ravlex::FieldAttributes::Private);
    b.Field("m_Burst", &T::m_Burst, ravlex::FieldAttributes::Private);
    b.Field("m_BurstOut", &T::m_BurstOut, ravlex::FieldAttributes::Private);
    b.Field("m_Frame", &T::m_Frame, ravlex::FieldAttributes::Private);
    b.Field("m_LastCount", &T::m_LastCount, ravlex::FieldAttributes::Private);
    b.Field("m_CountFrame", &T::m_CountFrame, ravlex::FieldAttributes::Private);
    b.Field("m_LastSpeed", &T::m_LastSpeed, ravlex::FieldAttributes::Private);
    b.Field("m_EffectGone", &T::m_EffectGone, ravlex::FieldAttributes::Private);
    b.Field("m_Left", &T::m_Left, ravlex::FieldAttributes::Private);
    // Confirmed and Cancelled are left out because the dialog reaches them through function
    // pointers, not by name.
    RAVLEX_METHODS(Start, Update, LateUpdate);
}
