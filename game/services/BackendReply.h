// BackendReply: one reply of the backend, its text as the transport gave it and the JSON object parsed from it,
// with the error flag, the text to show for an error and typed access to the data member.
#pragma once

#include "game/services/JsonValue.h"
#include "game/services/RecordMapper.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct BackendReply : ravlex::Object {
    ravlex::String* m_raw = nullptr;  // the reply text exactly as received; may be null
    JsonObject* m_object = nullptr;   // the parsed text when its first value is an object; null otherwise

    ravlex::String* GetRaw() const { return m_raw; }
    void SetRaw(ravlex::String* raw) { m_raw = raw; }
    JsonObject* GetObject() const { return m_object; }
    void SetObject(JsonObject* object) { m_object = object; }

    // Parses a text that is not null; the reader's parse error comes out of here.
    static BackendReply* Create(ravlex::String* text);

    // The boolean error flag; a reply without an object, without the flag or with a flag that is no boolean
    // raises (null reference, key not found, invalid cast).
    bool IsError();
    // Null when the flag says no error; else the messages of the error list joined by kErrorTextSeparator, or,
    // after a log line, kErrorTextFallback when the data is absent or no list of messages, and also for a reply
    // without an object, flag or data member, so showing the text of any failed call never raises.
    ravlex::String* ErrorText();

    template <class T>
    T GetData()
    {
        return RecordMapper::Convert<T>(Data());
    }
    // The data member as a list of E; data that is no array raises NotSupportedException naming E.
    template <class E>
    ravlex::List<E>* GetDataList()
    {
        ravlex::Object* data = Data();
        if (AsJsonArray(data) == nullptr)
            RaiseNotAList(ravlex::ClassOf<std::remove_pointer_t<E>>());
        return RecordMapper::ConvertList<E>(data);
    }

private:
    // The kReplyData member; a missing object or member raises.
    ravlex::Object* Data();
    [[noreturn]] static void RaiseNotAList(ravlex::Class* element);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BackendReply)
