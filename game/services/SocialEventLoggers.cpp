// SocialEventLoggers: subscribing by method name and the lines each event writes.
#include "game/services/SocialEventLoggers.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialEventKit.h"
#include "game/services/SocialJsonText.h"
#include "game/services/SocialRestKit.h"

#include "scripting/script/Debug.h"

namespace game {

namespace {

void LogLine(const char* fixedText, ravlex::String* payload = nullptr)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(ravlex::StringNew(fixedText), payload));
}

ravlex::String* FlagText(bool value)
{
    return ravlex::StringNew(value ? "True" : "False");
}

ravlex::String* ErrorText(SocialErrorRecord* error)
{
    return error == nullptr ? ravlex::StringEmpty() : error->ToString();
}

// The fixed text, then the value's JSON with the credentials' values masked on a line of its own.
void LogJson(const char* fixedText, ravlex::Object* value)
{
    LogLine(fixedText);
    TavixEngine::Debug::Log(SocialJsonText::Format(SocialRestKit::MaskJsonSecrets(value)));
}

template <class D>
D* Handler(ravlex::Object* target, const char* method)
{
    return static_cast<D*>(SocialEventKit::HandlerFor(ravlex::ClassOf<D>(), target, method));
}

} // namespace

void SocialSessionEventLogger::Subscribe()
{
    if (handlers != nullptr)
        return;
    SocialSessionManager::Ensure();
    using M = SocialSessionManager;
    auto* h0 = Handler<SocialNoPayload>(this, "LogEvent0");
    auto* h2 = Handler<SocialErrorPayload>(this, "LogEvent2");
    auto* h3 = Handler<SocialTextPayload>(this, "LogEvent3");
    auto* h4 = Handler<SocialErrorPayload>(this, "LogEvent4");
    auto* h5 = Handler<SocialJsonPayload>(this, "LogEvent5");
    auto* h6 = Handler<SocialErrorPayload>(this, "LogEvent6");
    auto* h7 = Handler<SocialFlagPayload>(this, "LogEvent7");
    auto* h8 = Handler<SocialNoPayload>(this, "LogEvent8");
    auto* h9 = Handler<SocialErrorPayload>(this, "LogEvent9");
    auto* h10 = Handler<SocialObjectPayload>(this, "LogEvent10");
    auto* h11 = Handler<SocialErrorPayload>(this, "LogEvent11");
    M::add_SessionEvent0(h0);
    M::add_SessionEvent2(h2);
    M::add_SessionEvent3(h3);
    M::add_SessionEvent4(h4);
    M::add_SessionEvent5(h5);
    M::add_SessionEvent6(h6);
    M::add_SessionEvent7(h7);
    M::add_SessionEvent8(h8);
    M::add_SessionEvent9(h9);
    M::add_SessionEvent10(h10);
    M::add_SessionEvent11(h11);
    handlers = ravlex::NewArray<ravlex::MulticastDelegate*>(11);
    ravlex::MulticastDelegate* all[] = {h0, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11};
    for (int32_t i = 0; i < 11; ++i)
        handlers->Elements()[i] = all[i];
}

void SocialSessionEventLogger::Unsubscribe()
{
    if (handlers == nullptr)
        return;
    using M = SocialSessionManager;
    ravlex::MulticastDelegate** h = handlers->Elements();
    M::remove_SessionEvent0(static_cast<SocialNoPayload*>(h[0]));
    M::remove_SessionEvent2(static_cast<SocialErrorPayload*>(h[1]));
    M::remove_SessionEvent3(static_cast<SocialTextPayload*>(h[2]));
    M::remove_SessionEvent4(static_cast<SocialErrorPayload*>(h[3]));
    M::remove_SessionEvent5(static_cast<SocialJsonPayload*>(h[4]));
    M::remove_SessionEvent6(static_cast<SocialErrorPayload*>(h[5]));
    M::remove_SessionEvent7(static_cast<SocialFlagPayload*>(h[6]));
    M::remove_SessionEvent8(static_cast<SocialNoPayload*>(h[7]));
    M::remove_SessionEvent9(static_cast<SocialErrorPayload*>(h[8]));
    M::remove_SessionEvent10(static_cast<SocialObjectPayload*>(h[9]));
    M::remove_SessionEvent11(static_cast<SocialErrorPayload*>(h[10]));
    handlers = nullptr;
}

void SocialSessionEventLogger::LogEvent0() { LogLine(names::SessionLogText0); }
void SocialSessionEventLogger::LogEvent2(SocialErrorRecord* error) { LogLine(names::SessionLogText2, ErrorText(error)); }
void SocialSessionEventLogger::LogEvent3(ravlex::String* text) { LogLine(names::SessionLogText3, text); }
void SocialSessionEventLogger::LogEvent4(SocialErrorRecord* error) { LogLine(names::SessionLogText4, ErrorText(error)); }
void SocialSessionEventLogger::LogEvent5(ravlex::Object* value) { LogJson(names::SessionLogText5, value); }
void SocialSessionEventLogger::LogEvent6(SocialErrorRecord* error) { LogLine(names::SessionLogText6, ErrorText(error)); }
void SocialSessionEventLogger::LogEvent7(bool granted) { LogLine(names::SessionLogText7, FlagText(granted)); }
void SocialSessionEventLogger::LogEvent8() { LogLine(names::SessionLogText8); }
void SocialSessionEventLogger::LogEvent9(SocialErrorRecord* error) { LogLine(names::SessionLogText9, ErrorText(error)); }
void SocialSessionEventLogger::LogEvent10(JsonObject* value) { LogJson(names::SessionLogText10, value); }
void SocialSessionEventLogger::LogEvent11(SocialErrorRecord* error)
{
    LogLine(names::SessionLogText11, ErrorText(error));
}

void SocialAuxEventLogger::Subscribe()
{
    if (handlers != nullptr)
        return;
    SocialAuxManager::Ensure();
    using M = SocialAuxManager;
    auto* h0 = Handler<SocialTextPayload>(this, "LogAux0");
    auto* h1 = Handler<SocialTextPayload>(this, "LogAux1");
    auto* h2 = Handler<SocialJsonPayload>(this, "LogAux2");
    auto* h3 = Handler<SocialTextPayload>(this, "LogAux3");
    auto* h4 = Handler<SocialFlagPayload>(this, "LogAux4");
    M::add_AuxEvent0(h0);
    M::add_AuxEvent1(h1);
    M::add_AuxEvent2(h2);
    M::add_AuxEvent3(h3);
    M::add_AuxEvent4(h4);
    handlers = ravlex::NewArray<ravlex::MulticastDelegate*>(5);
    ravlex::MulticastDelegate* all[] = {h0, h1, h2, h3, h4};
    for (int32_t i = 0; i < 5; ++i)
        handlers->Elements()[i] = all[i];
}

void SocialAuxEventLogger::Unsubscribe()
{
    if (handlers == nullptr)
        return;
    using M = SocialAuxManager;
    ravlex::MulticastDelegate** h = handlers->Elements();
    M::remove_AuxEvent0(static_cast<SocialTextPayload*>(h[0]));
    M::remove_AuxEvent1(static_cast<SocialTextPayload*>(h[1]));
    M::remove_AuxEvent2(static_cast<SocialJsonPayload*>(h[2]));
    M::remove_AuxEvent3(static_cast<SocialTextPayload*>(h[3]));
    M::remove_AuxEvent4(static_cast<SocialFlagPayload*>(h[4]));
    handlers = nullptr;
}

void SocialAuxEventLogger::LogAux0(ravlex::String* text) { LogLine(names::AuxLogText0, text); }
void SocialAuxEventLogger::LogAux1(ravlex::String* text) { LogLine(names::AuxLogText1, text); }
void SocialAuxEventLogger::LogAux2(ravlex::Object* value)
{
    if (value != nullptr)
        LogJson(names::AuxLogText2, value);
}
void SocialAuxEventLogger::LogAux3(ravlex::String* text) { LogLine(names::AuxLogText3, text); }
void SocialAuxEventLogger::LogAux4(bool granted) { LogLine(names::AuxLogText4, FlagText(granted)); }

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialSessionEventLogger, "Assembly-CSharp.dll", "TavixGame", "SocialSessionEventLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(handlers);
    RAVLEX_METHODS(OnEnable, OnDisable, Subscribe, Unsubscribe, LogEvent0, LogEvent2, LogEvent3, LogEvent4, LogEvent5,
                   LogEvent6, LogEvent7, LogEvent8, LogEvent9, LogEvent10, LogEvent11);
}

RAVLEX_DEFINE_CLASS(game::SocialAuxEventLogger, "Assembly-CSharp.dll", "TavixGame", "SocialAuxEventLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(handlers);
    RAVLEX_METHODS(OnEnable, OnDisable, Subscribe, Unsubscribe, LogAux0, LogAux1, LogAux2, LogAux3, LogAux4);
}
