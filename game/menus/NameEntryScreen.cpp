// NameEntryScreen: the input's set-up and filter, the buttons' visibility, the submit and its reply.
#include "game/menus/NameEntryScreen.h"

#include "game/menus/AccountCreation.h"
#include "game/names/MenuNames.h"
#include "game/services/BackendReply.h"
#include "game/services/OnlineManager.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUITextInput.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

using account_creation::Text;

// Runs the typed name from the text input to the account request. Start installs the change
// handler that filters the text, Update polls the length to switch button and hint, and Submit
// reads the input again and sends the name through SubmitTypedName. The reply comes back to the
// static OnAccountCreated, which passes it on to HandleTypedNameCreated while the screen is alive.
// The three free functions keep no state, so the GUI screen uses them with its own text and
// objects.
sp2dUITextInput* InputOf(TavixEngine::GameObject* holder)
{
    return AsClass<sp2dUITextInput>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dUITextInput>()));
}

// Adapter from the handler's plain function form to the method; a change reported for a destroyed
// screen or input is dropped.
void NameChanged(ravlex::Object* target, sp2dUITextInput* input)
{
    auto* self = static_cast<NameEntryScreen*>(target);
    if (TavixEngine::Alive(self) && TavixEngine::Alive(input))
        self->OnNameChanged(input);
}

} // namespace

void HandleTypedNameCreated(int32_t status, BackendReply* reply)
{
    // Status 1 alone is not enough: when the account cannot be kept from the reply, control falls
    // through to the connection error below.
    if (status == 1 && account_creation::KeepCreatedAccount(reply))
        return;
    if (status != 1 && account_creation::IsNameTaken(account_creation::ErrorTextOf(reply)))
    {
        account_creation::Online()->ShowMessage(Text(names::NameTakenTitle), Text(names::NameTakenText));
        return;
    }
    // A reply without a readable error counts as any other failure, so the overlay shows and its retry sends again.
    account_creation::OpenConnectionError();
}

bool SubmitTypedName(ravlex::String* name, ravlex::Object* screen,
                     void (*done)(ravlex::Object*, int32_t, BackendReply*))
{
    // The last gate before the network, whatever the button's state: a refused name starts no
    // request, so done is not called for it.
    if (!account_creation::IsAcceptableName(name))
        return false;
    account_creation::Online()->SignIn(name, Text(names::NewAccountKind), BackendCallback::Create(screen, done));
    return true;
}

void ShowNameLengthState(int32_t length, TavixEngine::GameObject* submitButton, TavixEngine::GameObject* hint)
{
    // The two conditions are complements, so one of the pair is shown: the hint at length 2, the
    // button at length 3. Both objects must be assigned.
    ravlex::NullCheck(submitButton)->SetActive(length >= account_creation::kMinNameLength);
    ravlex::NullCheck(hint)->SetActive(length < account_creation::kMinNameLength);
}

// Looks the component up anew on each call; a missing object or component is the null-reference
// error, so callers use the result untested.
sp2dUITextInput* NameEntryScreen::Input()
{
    return ravlex::NullCheck(InputOf(nameInput));
}

void NameEntryScreen::Start()
{
    sp2dUITextInput* input = Input();
    input->maxLength = account_creation::kMaxNameLength;
    TavixEngine::GameObject* named = TavixEngine::GameObject::Find(Text(names::NameInputObjectName));
    // Focus is optional: when no object has that name the set-up goes on, but one found without a
    // text input is an error.
    if (TavixEngine::Alive(named))
        ravlex::NullCheck(InputOf(named))->Focus();
    // This screen's filter is the one handler: any held before is dropped.
    input->TextChangedHandlers = nullptr;
    input->AddTextChangedHandlers(sp2dUITextInputHandler::Create(this, &NameChanged));
}

void NameEntryScreen::Update()
{
    ravlex::String* text = Input()->GetText();
    ShowNameLengthState(text != nullptr ? text->Length() : 0, submitButton, shortNameHint);
}

void NameEntryScreen::OnNameChanged(sp2dUITextInput* input)
{
    ravlex::String* text = input->GetText();
    if (text == nullptr)
        return;
    // Filtering comes before the cut, so refused characters do not use up the limit: 14 characters
    // with 3 refused leave 11, and nothing is cut.
    ravlex::String* kept = account_creation::WithoutRefusedCharacters(text);
    if (kept->Length() > account_creation::kMaxNameLength)
        kept = ravlex::StringSubstring(kept, 0, account_creation::kMaxNameLength);
    // Compares references, not characters: the input is written only when the filter or the cut
    // gave another string object.
    if (kept != text)
        input->SetText(kept);
}

void NameEntryScreen::Submit()
{
    SubmitTypedName(Input()->GetText(), this, &NameEntryScreen::OnAccountCreated);
}

void NameEntryScreen::OnAccountCreated(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (TavixEngine::Alive(static_cast<NameEntryScreen*>(target)))
        HandleTypedNameCreated(status, reply);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::NameEntryScreen, "Assembly-CSharp.dll", "TavixGame", "NameEntryScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(nameInput, submitButton, shortNameHint);
    RAVLEX_METHODS(Start, Update, OnNameChanged, Submit, OnAccountCreated);
}
