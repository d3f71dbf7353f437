// PelkUserDefaults: prefixed keys in the standard user defaults.
#include "publisher_sdk/PelkUserDefaults.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/PropertyList.h"
#include "kits/ios/UserDefaults.h"

namespace pelk
{
namespace
{
ioskit::UserDefaults& Standard()
{
    return ioskit::UserDefaults::Standard();
}
}

PelkUserDefaults::PelkUserDefaults(std::string prefix) : m_Prefix(std::move(prefix))
{
}

PelkUserDefaults& PelkUserDefaults::analyticsDefaults()
{
    // Built on the first call and shared by later ones, so the returned reference stays usable
    // between calls.
    static PelkUserDefaults store(kAnalyticsDefaultsPrefix);
    return store;
}

PelkUserDefaults& PelkUserDefaults::globalUserDefaults()
{
    static PelkUserDefaults store(kGlobalDefaultsPrefix);
    return store;
}

PelkUserDefaults& PelkUserDefaults::remoteConfigDefaults()
{
    static PelkUserDefaults store(kRemoteConfigDefaultsPrefix);
    return store;
}

std::string PelkUserDefaults::qualifiedKey(const std::string& key) const
{
    // Plain joining with no separator, so the prefix has to end in its own dot: "pelk.analytics."
    // and "runs" give "pelk.analytics.runs".
    return m_Prefix + key;
}

void PelkUserDefaults::setObject(const ioskit::Value& value, const std::string& key)
{
    Standard().SetObject(qualifiedKey(key), value);
}

std::optional<ioskit::Value> PelkUserDefaults::objectForKey(const std::string& key) const
{
    return Standard().ObjectForKey(qualifiedKey(key));
}

std::optional<std::string> PelkUserDefaults::stringForKey(const std::string& key) const
{
    const std::optional<ioskit::Value> stored = objectForKey(key);
    if (!stored || !stored->IsString())
        return std::nullopt;
    return stored->StringValue();
}

std::optional<ioskit::Value> PelkUserDefaults::dictionaryForKey(const std::string& key) const
{
    std::optional<ioskit::Value> stored = objectForKey(key);
    // A value of another type is reported as none but stays stored; of the typed reads, only
    // safeNumberForKey() removes what it cannot use.
    if (!stored || !stored->IsDictionary())
        return std::nullopt;
    return stored;
}

void PelkUserDefaults::setInteger(int64_t number, const std::string& key)
{
    setObject(ioskit::Value::Integer(number), key);
}

int64_t PelkUserDefaults::integerForKey(const std::string& key) const
{
    const std::optional<ioskit::Value> stored = objectForKey(key);
    // A stored value that is not a number, such as the text "7", also reads as 0.
    return stored && stored->IsNumber() ? stored->LongLongValue() : 0;
}

void PelkUserDefaults::incrementIntegerForKey(const std::string& key)
{
    // An absent key counts from 0, so the first call stores 1. A value of another type reads as 0
    // as well and is overwritten with 1.
    setInteger(integerForKey(key) + 1, key);
}

void PelkUserDefaults::setBool(bool flag, const std::string& key)
{
    setObject(ioskit::Value::Boolean(flag), key);
}

bool PelkUserDefaults::boolForKey(const std::string& key) const
{
    const std::optional<ioskit::Value> stored = objectForKey(key);
    // Relies on IsNumber() accepting the booleans setBool() writes. An absent key or a text, even
    // "true", reads as false.
    return stored && stored->IsNumber() && stored->BoolValue();
}

void PelkUserDefaults::removeObjectForKey(const std::string& key)
{
    Standard().RemoveObject(qualifiedKey(key));
}

ioskit::Value PelkUserDefaults::safeObjectForKey(const std::string& key, const ioskit::Value& defaultValue) const
{
    std::optional<ioskit::Value> stored = objectForKey(key);
    // The default replaces only an absent value; whatever is stored comes back with its own type,
    // so callers must check it.
    return stored ? *stored : defaultValue;
}

ioskit::Value PelkUserDefaults::safeObjectForKey(const std::string& key) const
{
    return safeObjectForKey(key, ioskit::Value());
}

ioskit::Value PelkUserDefaults::safeNumberForKey(const std::string& key, const ioskit::Value& defaultValue)
{
    // The default passes through the same type test, so it should be a number itself: with an
    // absent key, a default of another type would take the warning path below.
    const ioskit::Value found = safeObjectForKey(key, defaultValue);
    if (found.IsNumber())
        return found;
    PELK_WARN(kWrongValueTypeWarning, key.c_str());
    // With the mismatched value gone, the next read finds nothing stored and returns a numeric
    // default without warning again.
    removeObjectForKey(key);
    synchronize();
    return defaultValue;
}

void PelkUserDefaults::archiveDictionary(const ioskit::Value& dictionary, const std::string& key)
{
    const std::string bytes = ioskit::SerializePropertyList(dictionary);
    // Stored as one data value, which is the type unarchiveDictionaryForKey() insists on; a
    // dictionary written straight through setObject() is not readable there.
    setObject(ioskit::Value::Data(ioskit::Value::Bytes(bytes.begin(), bytes.end())), key);
}

ioskit::Value PelkUserDefaults::unarchiveDictionaryForKey(const std::string& key) const
{
    const std::optional<ioskit::Value> stored = objectForKey(key);
    ioskit::Value dictionary;
    if (!stored || !stored->IsData())
        return ioskit::Value::Dictionary();
    // A reference into stored, which therefore has to stay alive until parsing is done.
    const ioskit::Value::Bytes& bytes = stored->DataValue();
    // Both tests are needed: bytes can parse as a property list whose root is, say, an array, and
    // callers count on getting a dictionary.
    if (!ioskit::ParsePropertyList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   dictionary) ||
        !dictionary.IsDictionary())
        return ioskit::Value::Dictionary();
    return dictionary;
}

void PelkUserDefaults::clearAll()
{
    for (const std::string& key : Standard().Keys())
    {
        // Keys() lists full names, so they are removed directly; removeObjectForKey() would put
        // the prefix in front a second time. Clearing the global store, whose prefix is "pelk.",
        // also matches "pelk.analytics.runs" and so empties the other two stores.
        if (key.starts_with(m_Prefix))
            Standard().RemoveObject(key);
    }
    synchronize();
}

void PelkUserDefaults::synchronize()
{
    Standard().Synchronize();
}
}
