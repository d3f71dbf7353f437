// PelkUser: the stored user record of the SDK's object store, one object of the entity "PelkUser" per user id
// (0 is the guest), with its name and the game auth token last accepted for it. Work queue only.
#pragma once

#include "publisher_sdk/PelkObjectStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk
{
class PelkUser
{
public:
    // The last stored user of that id, or none (also when the store cannot answer).
    static std::optional<PelkUser> fetchUser(int64_t id);
    // The stored guest, created with its name and the guest marker token (and saved) when there is none; none only
    // when the object model has no user entity.
    static std::optional<PelkUser> guestUser();
    // A new, unsaved user object.
    static std::optional<PelkUser> create();

    int64_t id() const;
    std::optional<std::string> username() const;
    std::optional<std::string> gameAuthToken() const;
    void setId(int64_t id);
    void setUsername(const std::string& username);
    void setGameAuthToken(const std::string& token);

    const PelkObjectRef& object() const { return m_Object; }

private:
    explicit PelkUser(PelkObjectRef object) : m_Object(std::move(object)) {}
    PelkObjectRef m_Object;  // never null
};
}
