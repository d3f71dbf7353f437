// PelkServices: the read-only face of the active user that the core API hands out and the engine wrapper exposes to
// the game; every answer reads the active user at call time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk
{
class PelkServices
{
public:
    std::optional<std::string> getUsername() const;
    int64_t getUserId() const;
    std::optional<std::string> getGameAuthToken() const;
    bool hasPelkPlus() const;
    bool isGuest() const;
    int32_t getNotificationCount() const;
    bool hasUnreadGuildMessages() const;
    void setCharacterToken(const std::optional<std::string>& token);
};
}
