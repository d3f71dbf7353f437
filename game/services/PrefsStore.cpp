// PrefsStore: the tree loaded once on Awake, merged with new default keys by
// key, and written back whole after every change.
#include "game/services/PrefsStore.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonTextNode.h"
#include "game/services/JsonValueNode.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// Holds the game's progress as one JSON tree in memory and mirrors it to a single player
// preference. Awake fetches two configuration texts and passes them to Load, which parses the
// stored tree and merges new defaults into it, or starts from the defaults when nothing is stored.
// Getters look a key up in the tree and convert its entry; setters replace an entry with the
// value's text and then save the whole tree. Load has to succeed before the other calls, because
// they reach the tree through a check that raises while it is null.
ravlex::String* Name(const char* text)
{
    return ravlex::StringNew(text);
}

}  // namespace

JsonValueNode* ParsePrefsObject(ravlex::String* text)
{
    // Stored text and defaults both pass through here before they are assigned to data, so an
    // assigned tree is an object node. A refusal raises before the assignment and leaves the
    // previous data in place.
    JsonValueNode* parsed = JsonValueNode::Parse(text);
    // A text that opens no object (a bare word, an array) cannot be the tree;
    // callers would index nothing.
    if (parsed == nullptr || parsed->AsObject() == nullptr)  // raw null tests: plain objects
        ravlex::Raise<ravlex::FormatException>(names::kLogPrefsNotAnObject);
    return parsed;
}

void PrefsStore::Awake()
{
    ConfigStore* config = GameServices::Instance()->GetConfigStore();
    Load(config->GetText(Name(names::kConfigDefaultPrefs)), config->GetText(Name(names::kConfigRankTable)));
}

void PrefsStore::Load(ravlex::String* defaultsDocument, ravlex::String* rankDocument)
{
    // PreferenceKey joins the prefix with storeName, so the name has to be set before the
    // preference is read.
    storeName = Name(names::kConfigFolder);
    defaultsText = defaultsDocument;
    ravlex::String* stored = TavixEngine::PlayerPrefs::GetString(PreferenceKey(), ravlex::StringEmpty());
    // With no stored text the defaults become the tree and are written at once, so the next load
    // takes the other branch and merges.
    if (stored == nullptr || stored->Length() == 0) {
        LoadDefaults();
        Save();
    } else {
        data = ParsePrefsObject(stored);
        MergeDefaults();
    }
    rankTable = JsonValueNode::Parse(rankDocument);
    // A table that is not an array has no ranks: every rank value is refused and
    // reads 0.
    if (rankTable == nullptr || rankTable->AsArray() == nullptr)  // raw null tests: plain objects
        rankTable = ravlex::New<JsonArrayNode>();
}

ravlex::String* PrefsStore::PreferenceKey()
{
    return ravlex::StringConcat(Name(names::kPrefsStoreKeyPrefix), storeName);
}

JsonValueNode* PrefsStore::Tree()
{
    return ravlex::NullCheck(data);
}

void PrefsStore::Save()
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(PreferenceKey(), Tree()->ToString());
}

void PrefsStore::LoadDefaults()
{
    data = ParsePrefsObject(defaultsText);
}

void PrefsStore::MergeDefaults()
{
    // The defaults are parsed afresh for each merge because their child nodes are handed to the
    // stored tree below; this copy is not used again afterwards.
    JsonValueNode* defaults = ParsePrefsObject(defaultsText);
    ravlex::String* versionKey = Name(names::kPrefVersion);
    const float storedVersion = Tree()->GetByKey(versionKey)->GetFloat();
    JsonValueNode* defaultVersion = defaults->GetByKey(versionKey);
    // Any difference in version starts the merge, not only a higher default: stored 1 with default
    // 2 merges, and so does stored 2 with default 1. Equal versions skip it, so a key added to the
    // defaults without a version change does not reach existing players.
    if (storedVersion == defaultVersion->GetFloat())
        return;
    // By key, not by position: a stored tree may hold keys a read attached, or
    // keys in another order.
    JsonObjectNode* defaultObject = defaults->AsObject();
    for (int32_t i = 0; i < defaultObject->Count(); ++i) {
        ravlex::String* key = defaultObject->KeyAt(i);
        // Only absent top-level keys are added, and stored values win: stored {a:5} with defaults
        // {a:1, b:2} becomes {a:5, b:2}. An array already stored under a key is not extended.
        if (!JsonValueNode::Exists(Tree()->GetByKey(key)))
            data->AddWithKey(key, defaultObject->GetAt(i));
    }
    // The loop keeps an existing version entry, so it is overwritten here; otherwise the versions
    // would still differ and the merge would run on every load.
    Tree()->SetByKey(versionKey, JsonValueNode::FromText(JsonValueNode::ToText(defaultVersion)));
    Save();
}

int32_t PrefsStore::GetInt(ravlex::String* key)
{
    return Tree()->GetByKey(key)->GetInt();
}

bool PrefsStore::GetBool(ravlex::String* key)
{
    return Tree()->GetByKey(key)->GetBool();
}

float PrefsStore::GetFloat(ravlex::String* key)
{
    return Tree()->GetByKey(key)->GetFloat();
}

double PrefsStore::GetDouble(ravlex::String* key)
{
    return Tree()->GetByKey(key)->GetDouble();
}

ravlex::String* PrefsStore::GetString(ravlex::String* key)
{
    return JsonValueNode::ToText(Tree()->GetByKey(key));
}

ravlex::String* PrefsStore::SetValue(ravlex::String* key, ravlex::Object* value)
{
    ravlex::String* text = ravlex::ObjectToString(ravlex::NullCheck(value));
    bool store = true;
    // The rank is the one key checked against a table: with 5 entries, rank 4 is stored and rank 5
    // is refused. A text that is no whole number raises in the parse, before the tree changes.
    if (ravlex::StringEquals(key, Name(names::kPrefRank))) {
        const int32_t rank = ravlex::Int32Parse(text, ravlex::NumberStyles::Integer);
        store = rank < rankTable->Count();
    }
    if (store) {
        Tree()->SetByKey(key, JsonValueNode::FromText(text));
        Save();
    }
    // Read back from the tree, so a refused rank returns the entry that was there before, not the
    // value passed in.
    return Tree()->GetByKey(key)->ToString();
}

int32_t PrefsStore::SlotOfName(ravlex::String* name)
{
    // A name's position is its index in the arrays kept under the slot keys, so the order is part
    // of the saved data. Reordering the names would attach saved flags to other slots.
    const char* const slots[] = {names::kSlotName0, names::kSlotName1, names::kSlotName2, names::kSlotName3,
                                 names::kSlotName4};
    for (int32_t i = 0; i < 5; ++i)
        if (ravlex::StringEquals(name, Name(slots[i])))
            return i;
    return -1;
}

bool PrefsStore::GetSlotFlag(ravlex::String* key, ravlex::String* name)
{
    return Tree()->GetByKey(key)->GetAt(SlotOfName(name))->GetBool();
}

void PrefsStore::SetSlotValue(ravlex::String* key, ravlex::String* name, ravlex::Object* value)
{
    ravlex::String* text = ravlex::ObjectToString(ravlex::NullCheck(value));
    Tree()->GetByKey(key)->SetAt(SlotOfName(name), JsonValueNode::FromText(text));
    Save();
}

int32_t PrefsStore::GetRankValue()
{
    // The stored rank is a zero-based index into the table: rank 2 reads the value of the third
    // entry.
    return rankTable->GetAt(GetInt(Name(names::kPrefRank)))->GetByKey(Name(names::kRankValue))->GetInt();
}

void PrefsStore::ResetProgress()
{
    // The account and both balances are read before LoadDefaults replaces the tree that holds
    // them. With 300 common and 20 premium, both amounts survive while the other keys return to
    // their defaults.
    ravlex::String* account = GetString(Name(names::kPrefAccountId));
    const int32_t common = GetInt(Name(names::kPrefCommonCurrency));
    const int32_t premium = GetInt(Name(names::kPrefPremiumCurrency));
    LoadDefaults();
    // SetValue raises on null, so a missing account text is skipped and the default document's
    // entry, if it has one, stays.
    if (account != nullptr)  // raw null test: a text
        SetValue(Name(names::kPrefAccountId), account);
    SetValue(Name(names::kPrefCommonCurrency), ravlex::BoxValue(common));
    SetValue(Name(names::kPrefPremiumCurrency), ravlex::BoxValue(premium));
    Save();
}

}  // namespace game

RAVLEX_DEFINE_CLASS(game::PrefsStore, "Assembly-CSharp.dll", "TavixGame", "PrefsStore")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(data, rankTable, storeName, defaultsText);
    RAVLEX_METHODS(Awake, Load, GetInt, GetBool, GetFloat, GetDouble, GetString, SetValue, SlotOfName, GetSlotFlag,
                   SetSlotValue, GetRankValue, ResetProgress, SaveNow, GetData);
}
