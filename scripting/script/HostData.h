// HostData: one host of a master-server query reply, as scripts see it: the record's fields in its order, each
// with its property.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// Holds one host entry as plain data, with an accessor pair over each field. Strings and the
// address list are kept as pointers, so the getters return the very object that was stored and the
// setters replace the pointer without a check or a copy. A fresh record has null references, zero
// numbers and false flags.
struct HostData : ravlex::Object {
    // An integer used as a flag: zero means no, any other value means yes.
    int32_t m_Nat = 0;
    ravlex::String* m_GameType = nullptr;
    ravlex::String* m_GameName = nullptr;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    // An array of strings, so one host can carry several addresses; null until it is set.
    ravlex::ArrayOf<ravlex::String*>* m_IP = nullptr;
    int32_t m_Port = 0;
    bool m_PasswordProtected = false;
    ravlex::String* m_Comment = nullptr;
    ravlex::String* m_GUID = nullptr;

    bool get_useNat() const { return m_Nat != 0; }
    // Writes just 1 or 0, so a stored 5 reads as true and becomes 1 once that true is set back.
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    ravlex::String* get_gameType() const { return m_GameType; }
    void set_gameType(ravlex::String* value) { m_GameType = value; }
    ravlex::String* get_gameName() const { return m_GameName; }
    void set_gameName(ravlex::String* value) { m_GameName = value; }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    // Gives out the stored array itself; a caller that changes an element changes this record too.
    ravlex::ArrayOf<ravlex::String*>* get_ip() const { return m_IP; }
    void set_ip(ravlex::ArrayOf<ravlex::String*>* value) { m_IP = value; }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value; }
    ravlex::String* get_comment() const { return m_Comment; }
    void set_comment(ravlex::String* value) { m_Comment = value; }
    ravlex::String* get_guid() const { return m_GUID; }
    void set_guid(ravlex::String* value) { m_GUID = value; }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::HostData)
