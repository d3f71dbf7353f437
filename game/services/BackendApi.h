// BackendApi: the game's static client of its backend. Each call adds its fields in order (numbers as decimal
// text, lists and records as JSON), sends them with its path through the one installed transport and hands the
// reply to the caller's callback: status 0 for a backend error, a transport failure or a reply that is no JSON
// object with a boolean error flag (logged once with the path), the transport's code otherwise. A successful
// sign-in stores the account's session before its callback runs.
#pragma once

#include "game/services/BackendTransport.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace game {

struct PlayerProfileData;

struct BackendApi : ravlex::Object {
    // Raises the already-set argument error when one is installed and the new one is not null; otherwise stores
    // it (null uninstalls) and sets the session to the empty text.
    static void InstallTransport(BackendTransport* transport);
    static BackendTransport* GetTransport();
    static void SetTransport(BackendTransport* transport);
    static ravlex::String* GetSession();
    static void SetSession(ravlex::String* session);
    // Argument errors kMsgNoTransport and kMsgNoSession (the empty session passes).
    static void RequireTransport();
    static void RequireSession();

    using Callback = BackendCallback;
    using Handle = ravlex::Object*;
    using String = ravlex::String;

    static Handle SendSessionA(String* session, Callback* callback);
    static Handle SendSessionNumberA(String* session, int32_t number, Callback* callback);
    static Handle SendSessionB(String* session, Callback* callback);
    static Handle SendSessionNumberB(String* session, int32_t number, Callback* callback);
    static Handle SendSessionNumberC(String* session, int32_t number, Callback* callback);
    static Handle SendSessionNumberD(String* session, int32_t number, Callback* callback);
    static Handle SendEmptyA(Callback* callback);
    static Handle SendEmptyB(Callback* callback);
    static Handle SendStoredSessionA(Callback* callback);
    static Handle SendStoredSessionB(Callback* callback);
    static Handle SendTextA(String* text, Callback* callback);
    static Handle SignInWithSession(String* session, String* text1, String* text2, String* text3, String* text4,
                                    Callback* callback);
    static Handle SignIn(String* text1, String* text2, String* text3, String* text4, Callback* callback);
    static Handle SignInWithId(String* session, String* text, Callback* callback);
    static Handle LoadProfile(Callback* callback);
    // Sends the profile's second to fourth numbers and its timed-item and entry lists.
    static Handle SaveProfile(PlayerProfileData* profile, Callback* callback);
    static Handle FetchB(Callback* callback);
    static Handle FetchUserEntryB(Callback* callback);
    static Handle FetchBWithText(String* text, Callback* callback);
    static Handle FetchC(Callback* callback);
    static Handle FetchUserEntry(int32_t number, Callback* callback);
    static Handle SendTextC(String* text, Callback* callback);
    static Handle ReportEntry(String* entryId, ravlex::List<String*>* results, int32_t number, Callback* callback);
    static Handle ChangeBalance(int32_t number, Callback* callback);
    static Handle SendNumberG(int32_t number, Callback* callback);
    static Handle FetchD(Callback* callback);
    static Handle FetchUserA(Callback* callback);
    static Handle FetchUserB(Callback* callback);
    static Handle SendNumberH(int32_t number, Callback* callback);
    static Handle SendLongA(int64_t number, Callback* callback);
    static Handle SendLongB(int64_t number, Callback* callback);
    static Handle SendSignInText(String* text, Callback* callback);
    static Handle SendTextD(String* text, Callback* callback);
    static Handle FetchUserC(Callback* callback);
    static Handle FetchUserEntryByText(String* text, Callback* callback);

    static ravlex::String* s_session;      // sent by the calls that take the stored session; null at start
    static ravlex::Object* s_transport;    // the installed transport's whole script object, or null
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BackendApi)
