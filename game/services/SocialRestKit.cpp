// SocialRestKit: addresses, queries, masks and answer decoding for the social client.
#include "game/services/SocialRestKit.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonValue.h"
#include "game/services/JsonValueNode.h"

#include "scripting/script/WWW.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/StringOperations.h"

namespace game {

namespace {

ravlex::String* KitText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

ravlex::String* SocialRestKit::VerbName(int32_t verb)
{
    switch (verb)
    {
    case kVerbGet:
        return KitText(names::SocialVerbGet);
    case kVerbPost:
        return KitText(names::SocialVerbPost);
    case kVerbPut:
        return KitText(names::SocialVerbPut);
    case kVerbDelete:
        return KitText(names::SocialVerbDelete);
    default:
        return nullptr;
    }
}

bool SocialRestKit::IsAbsoluteAddress(ravlex::String* path)
{
    if (path == nullptr)
        return false;
    return ravlex::StringStartsWith(path, KitText(names::SocialHttpPrefix)) ||
           ravlex::StringStartsWith(path, KitText(names::SocialHttpsPrefix));
}

ravlex::String* SocialRestKit::AddressFor(ravlex::String* baseAddress, ravlex::String* path)
{
    if (IsAbsoluteAddress(path))
        return path;
    return ravlex::StringConcat(baseAddress == nullptr ? ravlex::StringEmpty() : baseAddress,
                                path == nullptr ? ravlex::StringEmpty() : path);
}

ravlex::String* SocialRestKit::QueryText(SocialParameters* parameters)
{
    std::u16string query;
    if (parameters == nullptr)
        return ravlex::StringEmpty();
    for (const auto& entry : *parameters)
    {
        if (entry.get_Value() == nullptr)
            continue;
        if (!query.empty())
            query += u'&';
        query += TavixEngine::WWW::EscapeUrlText(entry.get_Key())->View();
        query += u'=';
        query += TavixEngine::WWW::EscapeUrlText(entry.get_Value())->View();
    }
    return ravlex::StringNewUtf16(query);
}

ravlex::String* SocialRestKit::WithQuery(ravlex::String* address, ravlex::String* query)
{
    if (ravlex::StringIsNullOrEmpty(query))
        return address;
    const char* joint = ravlex::StringIndexOfChar(address, u'?') >= 0 ? "&" : "?";
    return ravlex::StringConcat({address, KitText(joint), query});
}

SocialParameters* SocialRestKit::SplitQuery(ravlex::String* text)
{
    auto* pairs = ravlex::New<SocialParameters>();
    if (text == nullptr)
        return pairs;
    const int32_t mark = ravlex::StringIndexOfChar(text, u'?');
    ravlex::String* query = mark >= 0 ? ravlex::StringSubstring(text, mark + 1) : text;
    int32_t start = 0;
    const int32_t length = query->Length();
    while (start <= length)
    {
        int32_t end = ravlex::StringIndexOfChar(query, u'&', start);
        if (end < 0)
            end = length;
        if (end > start)
        {
            ravlex::String* pair = ravlex::StringSubstring(query, start, end - start);
            const int32_t equals = ravlex::StringIndexOfChar(pair, u'=');
            if (equals < 0)
                pairs->set_Item(pair, ravlex::StringEmpty());
            else
                pairs->set_Item(ravlex::StringSubstring(pair, 0, equals), ravlex::StringSubstring(pair, equals + 1));
        }
        start = end + 1;
    }
    return pairs;
}

bool SocialRestKit::IsSecretKey(ravlex::String* key)
{
    for (const char* secret : {names::AccessTokenKey, names::ClientSecretKey, names::TokenExchangeGrant})
        if (ravlex::StringEquals(key, KitText(secret)))
            return true;
    return false;
}

ravlex::String* SocialRestKit::MaskSecrets(ravlex::String* text)
{
    if (text == nullptr)
        return nullptr;
    const std::u16string_view view = text->View();
    std::u16string masked;
    masked.reserve(view.size());
    size_t at = 0;
    while (at < view.size())
    {
        size_t keyLength = 0;
        if (at == 0 || view[at - 1] == u'?' || view[at - 1] == u'&')
            for (const char* secret : {names::AccessTokenKey, names::ClientSecretKey, names::TokenExchangeGrant})
            {
                const std::u16string_view key = KitText(secret)->View();
                if (view.substr(at, key.size()) == key && at + key.size() < view.size() && view[at + key.size()] == u'=')
                    keyLength = key.size() + 1;
            }
        if (keyLength == 0)
        {
            masked += view[at++];
            continue;
        }
        masked += view.substr(at, keyLength);
        masked += KitText(names::SocialMaskText)->View();
        at += keyLength;
        while (at < view.size() && view[at] != u'&' && view[at] != u' ' && view[at] != u'\n' && view[at] != u'"')
            ++at;
    }
    return ravlex::StringNewUtf16(masked);
}

ravlex::Object* SocialRestKit::MaskJsonSecrets(ravlex::Object* value)
{
    if (JsonObject* object = AsJsonObject(value))
    {
        auto* copy = ravlex::New<JsonObject>();
        for (const auto& entry : *object)
            copy->set_Item(entry.get_Key(),
                           IsSecretKey(entry.get_Key()) ? KitText(names::SocialMaskText) : MaskJsonSecrets(entry.get_Value()));
        return copy;
    }
    if (JsonArray* array = AsJsonArray(value))
    {
        auto* copy = ravlex::New<JsonArray>();
        for (int32_t i = 0; i < array->Count(); ++i)
            copy->Add(MaskJsonSecrets(array->get_Item(i)));
        return copy;
    }
    return value;
}

bool SocialRestKit::BeginsLikeJson(ravlex::String* text)
{
    if (text == nullptr)
        return false;
    for (char16_t unit : text->View())
    {
        if (unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n')
            continue;
        return unit == u'{' || unit == u'[';
    }
    return false;
}

ravlex::Object* SocialRestKit::DecodeAnswer(ravlex::String* text)
{
    if (!BeginsLikeJson(text))
        return text;
    try
    {
        ravlex::Object* value = JsonReader::Deserialize(text);
        return value != nullptr ? value : text;
    }
    catch (const ravlex::ScriptException&)
    {
        // A body that only looks like JSON reaches the caller as the text it is.
        return text;
    }
}

ravlex::String* SocialRestKit::PrettyPrint(ravlex::String* json)
{
    JsonValueNode* node = json == nullptr ? nullptr : JsonValueNode::Parse(json);
    if (node == nullptr)
        return ravlex::StringEmpty();
    return node->ToIndentedString(ravlex::StringEmpty());
}

} // namespace game

namespace ravlex {
Class* ClassDecl<game::SocialCompletion>::Get()
{
    return BuildClass<game::SocialCompletion>("Assembly-CSharp.dll", "TavixGame", "SocialCompletion",
                                              &game::SocialCompletion::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kSocialCompletionRegistration(&ravlex::ClassDecl<game::SocialCompletion>::Get);
} // namespace
