// PelkUser: the user objects of the store.
#include "publisher_sdk/PelkUser.h"

#include "publisher_sdk/PelkTexts.h"

namespace pelk
{
std::optional<PelkUser> PelkUser::fetchUser(int64_t id)
{
    // An empty optional means the store gave no answer, an empty list that no user matched;
    // callers see both as no user.
    const std::optional<std::vector<PelkObjectRef>> found =
        PelkUtils::fetchObjects(kUserEntity, PelkPredicate::equals(kIdAttribute, id));
    if (!found || found->empty())
        return std::nullopt;
    return PelkUser(found->back());
}

std::optional<PelkUser> PelkUser::guestUser()
{
    if (std::optional<PelkUser> guest = fetchUser(0))
        return guest;
    std::optional<PelkUser> guest = create();
    if (!guest)
        return std::nullopt;
    // All three attributes are set before the save, so the guest is stored complete. The setters
    // only change the object, and other callers have to save for themselves.
    guest->setId(0);
    guest->setUsername(kGuestUsername);
    guest->setGameAuthToken(kGuestMarkerToken);
    PelkUtils::saveManagedObjects();
    return guest;
}

std::optional<PelkUser> PelkUser::create()
{
    PelkObjectRef object = PelkUtils::createObject(kUserEntity);
    // This check and the one on an empty list in fetchUser() guard m_Object, which the accessors
    // dereference without testing.
    if (object == nullptr)
        return std::nullopt;
    return PelkUser(std::move(object));
}

int64_t PelkUser::id() const
{
    // An object without an id reads as 0, the same number the guest has.
    return m_Object->integerValue(kIdAttribute).value_or(0);
}

std::optional<std::string> PelkUser::username() const
{
    return m_Object->textValue(kUsernameAttribute);
}

std::optional<std::string> PelkUser::gameAuthToken() const
{
    return m_Object->textValue(kGameAuthTokenAttribute);
}

void PelkUser::setId(int64_t id)
{
    m_Object->setValue(kIdAttribute, id);
}

void PelkUser::setUsername(const std::string& username)
{
    m_Object->setValue(kUsernameAttribute, username);
}

void PelkUser::setGameAuthToken(const std::string& token)
{
    m_Object->setValue(kGameAuthTokenAttribute, token);
}
}
