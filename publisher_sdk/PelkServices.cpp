// PelkServices: each answer is the active user's.
#include "publisher_sdk/PelkServices.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"

namespace pelk
{
std::optional<std::string> PelkServices::getUsername() const
{
    return PelkActiveUser::sharedActive().getUsername();
}

int64_t PelkServices::getUserId() const
{
    return PelkActiveUser::sharedActive().getId();
}

std::optional<std::string> PelkServices::getGameAuthToken() const
{
    return PelkActiveUser::sharedActive().getGameAuthToken();
}

bool PelkServices::hasPelkPlus() const
{
    return PelkActiveUser::sharedActive().hasPelkPlus();
}

bool PelkServices::isGuest() const
{
    return getUserId() == 0;
}

int32_t PelkServices::getNotificationCount() const
{
    return PelkActiveUser::sharedActive().summaryNotificationCount();
}

bool PelkServices::hasUnreadGuildMessages() const
{
    return PelkActiveUser::sharedActive().hasUnreadGuildMessages();
}

void PelkServices::setCharacterToken(const std::optional<std::string>& token)
{
    PELK_DEBUG("%s", kCharacterTokenUpdatedLog);
    PelkActiveUser::sharedActive().setCharacterToken(token);
}
}
