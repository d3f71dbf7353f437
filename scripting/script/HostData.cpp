// HostData: registration of the script-side host record.
#include "scripting/script/HostData.h"

// Registers the host record with the script runtime: first the stored fields as private, then a
// get and a set method for each. Scripts therefore reach the values through the accessors, which
// are plain reads and writes except for the NAT flag, where an integer is turned into a bool and
// back.
RAVLEX_DEFINE_CLASS(TavixEngine::HostData, "TavixEngine.dll", "TavixEngine", "HostData")
{
    using T = TavixEngine::HostData;
    // The fields are listed in the order in which the struct declares them; keep the two lists in
    // step when adding one.
    b.Field("m_Nat", &T::m_Nat, ravlex::FieldAttributes::Private);
    b.Field("m_GameType", &T::m_GameType, ravlex::FieldAttributes::Private);
    b.Field("m_GameName", &T::m_GameName, ravlex::FieldAttributes::Private);
    b.Field("m_ConnectedPlayers", &T::m_ConnectedPlayers, ravlex::FieldAttributes::Private);
    b.Field("m_PlayerLimit", &T::m_PlayerLimit, ravlex::FieldAttributes::Private);
    b.Field("m_IP", &T::m_IP, ravlex::FieldAttributes::Private);
    b.Field("m_Port", &T::m_Port, ravlex::FieldAttributes::Private);
    b.Field("m_PasswordProtected", &T::m_PasswordProtected, ravlex::FieldAttributes::Private);
    b.Field("m_Comment", &T::m_Comment, ravlex::FieldAttributes::Private);
    b.Field("m_GUID", &T::m_GUID, ravlex::FieldAttributes::Private);
    // The name drops the m_ prefix and says useNat, while the field stays m_Nat: the method deals
    // in bool and the field in int32_t.
    b.Method("get_useNat", &T::get_useNat);
    b.Method("set_useNat", &T::set_useNat);
    b.Method("get_gameType", &T::get_gameType);
    b.Method("set_gameType", &T::set_gameType);
    b.Method("get_gameName", &T::get_gameName);
    b.Method("set_gameName", &T::set_gameName);
    b.Method("get_connectedPlayers", &T::get_connectedPlayers);
    b.Method("set_connectedPlayers", &T::set_connectedPlayers);
    b.Method("get_playerLimit", &T::get_playerLimit);
    b.Method("set_playerLimit", &T::set_playerLimit);
    b.Method("get_ip", &T::get_ip);
    b.Method("set_ip", &T::set_ip);
    b.Method("get_port", &T::get_port);
    b.Method("set_port", &T::set_port);
    b.Method("get_passwordProtected", &T::get_passwordProtected);
    b.Method("set_passwordProtected", &T::set_passwordProtected);
    b.Method("get_comment", &T::get_comment);
    b.Method("set_comment", &T::set_comment);
    b.Method("get_guid", &T::get_guid);
    b.Method("set_guid", &T::set_guid);
}
