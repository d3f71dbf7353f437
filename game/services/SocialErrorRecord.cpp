// SocialErrorRecord: the three shapes of an error text.
#include "game/services/SocialErrorRecord.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonReader.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace {

ravlex::String* ErrorText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::Object* Member(JsonObject* object, const char* key)
{
    ravlex::Object* value = nullptr;
    object->TryGetValue(ErrorText(key), value);
    return value;
}

ravlex::Object* DecodeOrNull(ravlex::String* text)
{
    try
    {
        return JsonReader::Deserialize(text);
    }
    catch (const ravlex::ScriptException&)
    {
        return nullptr;
    }
}

} // namespace

SocialErrorRecord* SocialErrorRecord::FromText(ravlex::String* text)
{
    auto* record = ravlex::New<SocialErrorRecord>();
    if (text == nullptr || !ravlex::StringStartsWith(text, ErrorText(names::ObjectOpen)))
    {
        record->message = text == nullptr ? ravlex::StringEmpty() : text;
        record->isPlainText = true;
        return record;
    }
    JsonObject* object = AsJsonObject(DecodeOrNull(text));
    if (object == nullptr)
    {
        record->message = ErrorText(names::ErrorNotObjectMessage);
        return record;
    }
    ravlex::Object* message = Member(object, names::PostKeyA);
    record->message = message == nullptr ? ravlex::StringEmpty() : ravlex::ObjectToString(message);
    record->type = static_cast<ravlex::String*>(
        ravlex::IsInstance(Member(object, names::ErrorTypeKey), ravlex::ClassOf<ravlex::String>()));
    ravlex::Object* code = Member(object, names::ErrorCodeKey);
    if (code != nullptr && ravlex::IsExactInstance(code, ravlex::ClassOf<int64_t>()))
        record->code = ravlex::UnboxValue<int64_t>(code);
    record->details = AsJsonObject(Member(object, names::ErrorDetailsKey));
    return record;
}

ravlex::String* SocialErrorRecord::ToString()
{
    std::string text = ravlex::StringToUtf8(message);
    if (type != nullptr)
        text += " (" + ravlex::StringToUtf8(type) + ")";
    if (code != -1)
        text += " [" + std::to_string(code) + "]";
    return ravlex::StringNew(text.c_str());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialErrorRecord, "Assembly-CSharp.dll", "TavixGame", "SocialErrorRecord")
{
    RAVLEX_FIELDS(message, type, code, details, isPlainText);
    RAVLEX_METHODS(FromText, ToString);
}
