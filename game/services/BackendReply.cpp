// BackendReply: parsing, the error flag, the error text and the data member.
#include "game/services/BackendReply.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/JsonReader.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/StringBuilder.h"

#include <string>

namespace game {

namespace {

namespace names = game::names;

// The messages of an error list, or null when the data is none.
ravlex::String* JoinedMessages(ravlex::Object* data)
{
    // Stays null when the conversion yields no list, so a record without messages ends the same
    // way as one that cannot be converted.
    TextList* messages = nullptr;
    try
    {
        // Data of another shape makes the conversion raise; the catch turns that into null, which
        // ErrorText answers with its fallback text.
        messages = RecordMapper::Convert<ErrorListData*>(data)->messages;
    }
    catch (const ravlex::ScriptException&)
    {
        return nullptr;
    }
    // An empty list counts as no messages, otherwise the caller would get an empty text instead of
    // the fallback.
    if (messages == nullptr || messages->Count() == 0)
        return nullptr;
    auto* joined = ravlex::New<ravlex::StringBuilder>();
    ravlex::String* separator = ravlex::StringNew(names::kErrorTextSeparator);
    for (int32_t i = 0; i < messages->Count(); ++i)
    {
        // The separator goes before each message but the first, so two messages "a" and "b" give
        // a, separator, b, and a single message stands alone.
        if (i > 0)
            joined->Append(separator);
        joined->Append(messages->get_Item(i));
    }
    return joined->ToString();
}

} // namespace

BackendReply* BackendReply::Create(ravlex::String* text)
{
    auto* reply = ravlex::New<BackendReply>();
    reply->m_raw = text;
    // A null text, or one whose first value is no object, leaves m_object null. Creating such a
    // reply succeeds; IsError and Data then raise on it, while ErrorText still answers.
    if (text != nullptr)
        reply->m_object = AsJsonObject(JsonReader::Deserialize(text));
    return reply;
}

bool BackendReply::IsError()
{
    return ravlex::UnboxValue<bool>(ravlex::NullCheck(m_object)->get_Item(ravlex::StringNew(names::kReplyErrorFlag)));
}

ravlex::String* BackendReply::ErrorText()
{
    // Never raises: a caller shows this for every status 0, and the client passes on replies it cannot read.
    ravlex::Object* flag = nullptr;
    // Only a real boolean false ends here with null. A missing flag, or a number 0 in its place,
    // goes on as an error. The exact type test has to come before the unboxing, which would raise
    // on another type.
    if (m_object != nullptr && m_object->TryGetValue(ravlex::StringNew(names::kReplyErrorFlag), flag) &&
        ravlex::IsExactInstance(flag, ravlex::ClassOf<bool>()) && !ravlex::UnboxValue<bool>(flag))
        return nullptr;
    ravlex::Object* data = nullptr;
    // A data member that is present but null counts as absent. The web transport's failure
    // document for a request that ran into its time limit has this form, so it shows the fallback
    // text.
    if (m_object == nullptr || !m_object->TryGetValue(ravlex::StringNew(names::kReplyData), data) || data == nullptr)
    {
        TavixEngine::Debug::Log(ravlex::StringNew(names::kMsgErrorWithoutData));
        return ravlex::StringNew(names::kErrorTextFallback);
    }
    if (ravlex::String* joined = JoinedMessages(data))
        return joined;
    // Reached when data exists but gave no messages; its text goes to the log because the caller
    // sees only the fallback.
    TavixEngine::Debug::Log(ravlex::StringConcat(ravlex::StringNew(names::kMsgErrorDataPrefix),
                                                 ravlex::ObjectToString(data)));
    return ravlex::StringNew(names::kErrorTextFallback);
}

ravlex::Object* BackendReply::Data()
{
    return ravlex::NullCheck(m_object)->get_Item(ravlex::StringNew(names::kReplyData));
}

void BackendReply::RaiseNotAList(ravlex::Class* element)
{
    const std::string message = std::string(names::kMsgNotAListPrefix) + element->name;
    ravlex::Raise<ravlex::NotSupportedException>(message.c_str());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BackendReply, "Assembly-CSharp.dll", "TavixGame", "BackendReply")
{
    RAVLEX_FIELDS(m_raw, m_object);
}
