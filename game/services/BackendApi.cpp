// BackendApi: the installed transport and session, the call table and the continuation that reads each reply.
#include "game/services/BackendApi.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/JsonWriter.h"
#include "game/services/RecordMapper.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <initializer_list>
#include <utility>

namespace game {

// The reply reader of one call: the caller's callback, the path for the log, whether the call signs in.
struct BackendContinuation : ravlex::Object {
    BackendCallback* m_callback = nullptr;
    // The same string goes to the transport as the call's path and into the log line for a bad
    // reply.
    ravlex::String* m_path = nullptr;
    // When set, Read stores the session found in a successful reply; otherwise the stored session
    // stays untouched.
    bool m_signIn = false;

    // A static function with the target passed in, as TransportCallback::Create takes it. The cast
    // is unchecked, so the target must be a BackendContinuation; Send pairs the two.
    static void Complete(ravlex::Object* target, int32_t code, ravlex::String* text)
    {
        static_cast<BackendContinuation*>(target)->Read(code, text);
    }

    // Runs a chain of checks in which the first failure sets the reason and a set reason skips the
    // later checks. A null reason at the end therefore means the reply was parsed, has an object
    // and carries a boolean error flag.
    void Read(int32_t code, ravlex::String* text)
    {
        BackendReply* reply = nullptr;
        ravlex::String* reason = nullptr;
        try
        {
            reply = BackendReply::Create(text);
        }
        catch (const ravlex::ScriptException& error)
        {
            // A text that can't be parsed still gives the callback a reply object, holding just
            // the raw text. Its other members keep their defaults, so a callback must look at the
            // status before reading data.
            reply = ravlex::New<BackendReply>();
            reply->m_raw = text;
            reason = ravlex::StringConcat(ravlex::StringNew(names::kMsgBadReplyUnreadable), error.Get()->m_message);
        }
        bool isError = false;
        // The text was parsed but its top level is no object, so there is nowhere to look for the
        // error flag.
        if (reason == nullptr && reply->m_object == nullptr)
            reason = ravlex::StringNew(names::kMsgBadReplyNoObject);
        if (reason == nullptr)
        {
            ravlex::Object* flag = nullptr;
            // The flag must be present and exactly a boxed bool, since it is unboxed as one below.
            // A number 0 or the text "false" counts as a missing flag, not as success.
            if (!reply->m_object->TryGetValue(ravlex::StringNew(names::kReplyErrorFlag), flag) ||
                !ravlex::IsExactInstance(flag, ravlex::ClassOf<bool>()))
                reason = ravlex::StringNew(names::kMsgBadReplyNoFlag);
            else
                isError = ravlex::UnboxValue<bool>(flag);
        }
        // The session is stored before the callback runs, so a sign-in callback can at once make
        // calls that need the stored session. A reply flagged as an error leaves the old session
        // in place.
        if (reason == nullptr && m_signIn && !isError)
        {
            try
            {
                BackendApi::SetSession(reply->GetData<UserAccountData*>()->session);
            }
            catch (const ravlex::ScriptException& error)
            {
                // A script exception while reading the account turns the sign-in into a bad reply.
                // SetSession was not reached, so the former session remains.
                reason = ravlex::StringConcat(ravlex::StringNew(names::kMsgBadReplyNoAccount), error.Get()->m_message);
            }
        }
        // Every reply reaches the caller, so a pending purchase or fetch learns that it failed.
        if (reason != nullptr)
            TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew(names::kMsgBadReplyPrefix), m_path,
                                                          ravlex::StringNew(names::kMsgBadReplyMiddle), reason}));
        // Status 0 stands for both a malformed reply and one flagged as an error; otherwise the
        // transport's code passes through. For example, code 200 with the flag true arrives as 0,
        // and with the flag false as 200.
        const int32_t status = reason != nullptr || isError ? 0 : code;
        // Invoked outside both try blocks, so an exception raised by the callback is not mistaken
        // for a bad reply.
        ravlex::NullCheck(m_callback)->Invoke(status, reply);
    }
};

} // namespace game

// Declared between the two namespace blocks because it must stand at global scope, and ahead of
// Send, which creates the continuation.
RAVLEX_DECLARE_CLASS(game::BackendContinuation)

namespace game {

namespace {

namespace names = game::names;

// Which session a call sends in kFieldSession.
enum class SessionField {
    StoredRequired, // the stored session, after RequireSession
    // FetchC alone uses this, so that call can go out before anyone has signed in.
    Stored,         // the stored session unchecked: null when none is set
    Argument,       // the call's first argument
    // Unlike None, this keeps the session key in the map; SignIn uses it.
    Empty,          // the empty text
    None,           // no session field
};

using FieldList = std::initializer_list<std::pair<const char*, ravlex::String*>>;

// The field map holds strings, so numbers travel as decimal text; 32-bit arguments widen without
// loss.
ravlex::String* Number(int64_t value)
{
    return ravlex::Int64ToString(value);
}

// Maps the record or list to a JSON value first and then to text, so a whole structure fits in one
// string field.
ravlex::String* Json(ravlex::Object* value)
{
    return JsonWriter::Serialize(RecordMapper::ToJsonValue(value));
}

// The path shared by all the calls below: it checks the preconditions, builds the field map, and
// hands the map to the transport with a continuation that will read the reply. The result is
// whatever the transport's Send returns. The sessionArgument is read only for
// SessionField::Argument, and signIn makes the continuation store the session from the reply.
ravlex::Object* Send(const char* path, SessionField session, ravlex::String* sessionArgument, FieldList fields,
                     BackendCallback* callback, bool signIn = false)
{
    auto* continuation = ravlex::New<BackendContinuation>();
    continuation->m_callback = callback;
    continuation->m_path = ravlex::StringNew(path);
    continuation->m_signIn = signIn;
    // The transport is checked before the session, so with both absent the transport error is the
    // one raised. Either error goes straight to the caller: nothing has been sent and the callback
    // is not invoked.
    BackendApi::RequireTransport();
    if (session == SessionField::StoredRequired)
        BackendApi::RequireSession();
    BackendTransport* transport = BackendApi::GetTransport();
    auto* map = ravlex::New<BackendFields>();
    ravlex::String* sessionKey = ravlex::StringNew(names::kFieldSession);
    // The stored session is read while the map is built, so a sign-in that completes later does
    // not alter a call already sent.
    switch (session)
    {
    case SessionField::StoredRequired:
    case SessionField::Stored: map->Add(sessionKey, BackendApi::GetSession()); break;
    case SessionField::Argument: map->Add(sessionKey, sessionArgument); break;
    case SessionField::Empty: map->Add(sessionKey, ravlex::StringEmpty()); break;
    case SessionField::None: break;
    }
    // The entries are copied into the map now because the initializer list's storage ends with the
    // caller's expression and must not be kept for the reply.
    for (const auto& [name, value] : fields)
        map->Add(ravlex::StringNew(name), value);
    // The continuation is the callback's target, which carries the caller's callback and path
    // through to the reply.
    return transport->Send(continuation->m_path, map,
                           TransportCallback::Create(continuation, &BackendContinuation::Complete));
}

} // namespace

// Null until InstallTransport first runs; later replaced by each successful sign-in.
ravlex::String* BackendApi::s_session = nullptr;
// Held as a plain object, so GetTransport and SetTransport cast between it and the transport
// interface.
ravlex::Object* BackendApi::s_transport = nullptr;

// A second transport is refused while one is installed. To swap, install null first and then the
// new one; each accepted install also resets the session.
void BackendApi::InstallTransport(BackendTransport* transport)
{
    if (s_transport != nullptr && transport != nullptr)
        ravlex::Raise<ravlex::ArgumentException>(names::kMsgTransportAlreadySet);
    SetTransport(transport);
    // Reset even when null is installed, so a session gained through one transport is not carried
    // over to the next.
    s_session = ravlex::StringEmpty();
}

// Gives null when none is installed, so callers go through RequireTransport first, as Send does.
BackendTransport* BackendApi::GetTransport()
{
    return dynamic_cast<BackendTransport*>(s_transport);
}

void BackendApi::SetTransport(BackendTransport* transport)
{
    // The dynamic cast needs the transport to derive from ravlex::Object as well; one that does
    // not is stored as null.
    s_transport = dynamic_cast<ravlex::Object*>(transport);
}

ravlex::String* BackendApi::GetSession()
{
    return s_session;
}

// Replaces the session without a check. Read calls it after a sign-in, and calls built from then
// on send the new value.
void BackendApi::SetSession(ravlex::String* session)
{
    s_session = session;
}

void BackendApi::RequireTransport()
{
    if (s_transport == nullptr)
        ravlex::Raise<ravlex::ArgumentException>(names::kMsgNoTransport);
}

// Tests for null alone; the text of the session is not examined.
void BackendApi::RequireSession()
{
    if (s_session == nullptr)
        ravlex::Raise<ravlex::ArgumentException>(names::kMsgNoSession);
}

// Sends the caller's session rather than the stored one, so no stored session is needed, as in the
// other calls that take a session argument.
ravlex::Object* BackendApi::SendSessionA(String* session, Callback* callback)
{
    return Send(names::kPathSessionA, SessionField::Argument, session, {}, callback);
}

ravlex::Object* BackendApi::SendSessionNumberA(String* session, int32_t number, Callback* callback)
{
    return Send(names::kPathSessionNumberA, SessionField::Argument, session, {{names::kFieldNumberA, Number(number)}},
                callback);
}

ravlex::Object* BackendApi::SendSessionB(String* session, Callback* callback)
{
    return Send(names::kPathSessionB, SessionField::Argument, session, {}, callback);
}

ravlex::Object* BackendApi::SendSessionNumberB(String* session, int32_t number, Callback* callback)
{
    return Send(names::kPathSessionNumberB, SessionField::Argument, session, {{names::kFieldNumberB, Number(number)}},
                callback);
}

// Uses the same number field as SendSessionNumberB; the path is what tells the two calls apart.
ravlex::Object* BackendApi::SendSessionNumberC(String* session, int32_t number, Callback* callback)
{
    return Send(names::kPathSessionNumberC, SessionField::Argument, session, {{names::kFieldNumberB, Number(number)}},
                callback);
}

ravlex::Object* BackendApi::SendSessionNumberD(String* session, int32_t number, Callback* callback)
{
    return Send(names::kPathSessionNumberD, SessionField::Argument, session, {{names::kStatCount, Number(number)}},
                callback);
}

// Sends an empty field map: no session key and no other fields.
ravlex::Object* BackendApi::SendEmptyA(Callback* callback)
{
    return Send(names::kPathEmptyA, SessionField::None, nullptr, {}, callback);
}

ravlex::Object* BackendApi::SendEmptyB(Callback* callback)
{
    return Send(names::kPathEmptyB, SessionField::None, nullptr, {}, callback);
}

// Raises instead of sending when no session is stored, as do the other calls that use
// StoredRequired.
ravlex::Object* BackendApi::SendStoredSessionA(Callback* callback)
{
    return Send(names::kPathStoredSessionA, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::SendStoredSessionB(Callback* callback)
{
    return Send(names::kPathStoredSessionB, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::SendTextA(String* text, Callback* callback)
{
    return Send(names::kPathTextA, SessionField::None, nullptr, {{names::kFieldTextA, text}}, callback);
}

// The given session goes out with the request, and on success the one in the reply becomes the
// stored session, so the two may differ afterwards.
ravlex::Object* BackendApi::SignInWithSession(String* session, String* text1, String* text2, String* text3,
                                              String* text4, Callback* callback)
{
    return Send(names::kPathSignIn, SessionField::Argument, session,
                {{names::kFieldSignIn1, text1}, {names::kFieldSignIn2, text2}, {names::kFieldSignIn3, text3},
                 {names::kFieldSignIn4, text4}},
                callback, true);
}

// Shares its path and four text fields with SignInWithSession; only the session value differs.
ravlex::Object* BackendApi::SignIn(String* text1, String* text2, String* text3, String* text4, Callback* callback)
{
    return Send(names::kPathSignIn, SessionField::Empty, nullptr,
                {{names::kFieldSignIn1, text1}, {names::kFieldSignIn2, text2}, {names::kFieldSignIn3, text3},
                 {names::kFieldSignIn4, text4}},
                callback, true);
}

// Sends one text under the key that the other sign-ins use for their fourth, on a path of its own,
// and likewise stores the session from the reply.
ravlex::Object* BackendApi::SignInWithId(String* session, String* text, Callback* callback)
{
    return Send(names::kPathSignInWithId, SessionField::Argument, session, {{names::kFieldSignIn4, text}}, callback,
                true);
}

ravlex::Object* BackendApi::LoadProfile(Callback* callback)
{
    return Send(names::kPathLoadProfile, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::SaveProfile(PlayerProfileData* profile, Callback* callback)
{
    // Send repeats these checks, but its arguments are evaluated first. Checking here means a
    // missing transport or session is reported before the profile is read and its lists are
    // serialized.
    RequireTransport();
    RequireSession();
    ravlex::NullCheck(profile);
    // Only these three levels and two collections are sent; a change to another profile member is
    // not saved by this call.
    return Send(names::kPathSaveProfile, SessionField::StoredRequired, nullptr,
                {{names::kFieldProfileValue2, Number(profile->level2)},
                 {names::kStatLevel3, Number(profile->level3)},
                 {names::kStatLevel4, Number(profile->level4)},
                 {names::kFieldTimedItems, Json(profile->timedItems)},
                 {names::kFieldProfileEntries, Json(profile->entries)}},
                callback);
}

ravlex::Object* BackendApi::FetchB(Callback* callback)
{
    return Send(names::kPathFetchB, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::FetchUserEntryB(Callback* callback)
{
    return Send(names::kPathFetchUserEntryB, SessionField::StoredRequired, nullptr, {}, callback);
}

// Uses the same path as FetchB, with one extra text field.
ravlex::Object* BackendApi::FetchBWithText(String* text, Callback* callback)
{
    return Send(names::kPathFetchB, SessionField::StoredRequired, nullptr, {{names::kFieldTextB, text}}, callback);
}

ravlex::Object* BackendApi::FetchC(Callback* callback)
{
    return Send(names::kPathFetchC, SessionField::Stored, nullptr, {}, callback);
}

ravlex::Object* BackendApi::FetchUserEntry(int32_t number, Callback* callback)
{
    return Send(names::kPathFetchUserEntry, SessionField::StoredRequired, nullptr,
                {{names::kFieldEntryNumber, Number(number)}}, callback);
}

ravlex::Object* BackendApi::SendTextC(String* text, Callback* callback)
{
    return Send(names::kPathSendTextC, SessionField::StoredRequired, nullptr, {{names::kFieldTextC, text}}, callback);
}

ravlex::Object* BackendApi::ReportEntry(String* entryId, ravlex::List<String*>* results, int32_t number,
                                        Callback* callback)
{
    // Checked ahead of Send for the same reason as in SaveProfile: the results list is turned into
    // JSON while the arguments are evaluated.
    RequireTransport();
    RequireSession();
    return Send(names::kPathReportEntry, SessionField::StoredRequired, nullptr,
                {{names::kFieldEntryId, entryId},
                 {names::kFieldResults, Json(results)},
                 {names::kFieldReportNumber, Number(number)}},
                callback);
}

// The number is sent with its sign and without a range check, so -5 goes out as "-5".
ravlex::Object* BackendApi::ChangeBalance(int32_t number, Callback* callback)
{
    return Send(names::kPathChangeBalance, SessionField::StoredRequired, nullptr, {{names::kFieldAmount, Number(number)}},
                callback);
}

ravlex::Object* BackendApi::SendNumberG(int32_t number, Callback* callback)
{
    return Send(names::kPathSendNumberG, SessionField::StoredRequired, nullptr, {{names::kPrefRank, Number(number)}},
                callback);
}

ravlex::Object* BackendApi::FetchD(Callback* callback)
{
    return Send(names::kPathFetchD, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::FetchUserA(Callback* callback)
{
    return Send(names::kPathFetchUserA, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::FetchUserB(Callback* callback)
{
    return Send(names::kPathFetchUserB, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::SendNumberH(int32_t number, Callback* callback)
{
    return Send(names::kPathSendNumberH, SessionField::StoredRequired, nullptr,
                {{names::kFieldNumberH, Number(number)}}, callback);
}

// Takes 64 bits all the way to the text, so 5000000000, which does not fit in an int32_t, arrives
// whole. No session is sent.
ravlex::Object* BackendApi::SendLongA(int64_t number, Callback* callback)
{
    return Send(names::kPathSendLongA, SessionField::None, nullptr, {{names::kFieldLongA, Number(number)}}, callback);
}

ravlex::Object* BackendApi::SendLongB(int64_t number, Callback* callback)
{
    return Send(names::kPathSendLongB, SessionField::None, nullptr, {{names::kFieldLongA, Number(number)}}, callback);
}

// Uses a sign-in field key but is not a sign-in call: the continuation's flag stays false, so the
// reply leaves the stored session alone.
ravlex::Object* BackendApi::SendSignInText(String* text, Callback* callback)
{
    return Send(names::kPathSendSignInText, SessionField::StoredRequired, nullptr, {{names::kFieldSignIn4, text}},
                callback);
}

ravlex::Object* BackendApi::SendTextD(String* text, Callback* callback)
{
    return Send(names::kPathSendTextD, SessionField::StoredRequired, nullptr, {{names::kValueArgName, text}},
                callback);
}

ravlex::Object* BackendApi::FetchUserC(Callback* callback)
{
    return Send(names::kPathFetchUserC, SessionField::StoredRequired, nullptr, {}, callback);
}

ravlex::Object* BackendApi::FetchUserEntryByText(String* text, Callback* callback)
{
    return Send(names::kPathFetchUserEntryByText, SessionField::StoredRequired, nullptr, {{names::kFieldTextE, text}},
                callback);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BackendContinuation, "Assembly-CSharp.dll", "TavixGame", "BackendContinuation")
{
    RAVLEX_FIELDS(m_callback, m_path, m_signIn);
}

RAVLEX_DEFINE_CLASS(game::BackendTransport, "Assembly-CSharp.dll", "TavixGame", "BackendTransport")
{
    // Registered as abstract, so a concrete transport must supply Send.
    b.Method("Send", &game::BackendTransport::Send,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
}

RAVLEX_DEFINE_CLASS(game::BackendApi, "Assembly-CSharp.dll", "TavixGame", "BackendApi")
{
    // The registered names differ from the C++ members, so renaming a member here does not change
    // the name the class system sees.
    b.StaticField("session", &game::BackendApi::s_session);
    b.StaticField("transport", &game::BackendApi::s_transport);
}

namespace ravlex {
// Written out by hand, unlike the classes above, because the delegate types describe themselves
// through their own Describe function.
Class* ClassDecl<game::TransportCallback>::Get()
{
    return BuildClass<game::TransportCallback>("Assembly-CSharp.dll", "TavixGame", "TransportCallback",
                                               &game::TransportCallback::Describe);
}
Class* ClassDecl<game::BackendCallback>::Get()
{
    return BuildClass<game::BackendCallback>("Assembly-CSharp.dll", "TavixGame", "BackendCallback",
                                             &game::BackendCallback::Describe);
}
} // namespace ravlex

namespace {
// The delegate types register with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kTransportCallbackRegistration(&ravlex::ClassDecl<game::TransportCallback>::Get);
const ravlex::ClassAutoRegister kBackendCallbackRegistration(&ravlex::ClassDecl<game::BackendCallback>::Get);
} // namespace
