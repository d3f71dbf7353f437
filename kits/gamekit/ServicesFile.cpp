// ServicesFile: a JSON reader that checks each key's kind and refuses what it cannot take.
#include "kits/gamekit/ServicesFile.h"

#include "kits/gamekit/BoundedFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace gamekit
{
namespace
{
using Json = nlohmann::json;

struct Reader
{
    std::string folder;
    std::string error;

    bool Fail(const std::string& what)
    {
        if (error.empty())
            error = what;
        return false;
    }

    bool Text(const Json& object, const char* key, std::string& out)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_string())
            return Fail(std::string("\"") + key + "\" is not a text");
        out = it->get_ref<const std::string&>();
        return true;
    }

    bool Path(const Json& object, const char* key, std::string& out)
    {
        std::string name;
        if (!Text(object, key, name))
            return false;
        if (name.empty())
            return true;
        out = name.front() == '/' || folder.empty() ? name : folder + "/" + name;
        return true;
    }

    bool Flag(const Json& object, const char* key, bool& out)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_boolean())
            return Fail(std::string("\"") + key + "\" is not true or false");
        out = it->get<bool>();
        return true;
    }

    bool Integer(const Json& object, const char* key, int32_t& out)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_number_integer())
            return Fail(std::string("\"") + key + "\" is not a whole number");
        const int64_t value = it->get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX)
            return Fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<int32_t>(value);
        return true;
    }

    bool Integer64(const Json& object, const char* key, int64_t& out)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return true;
        // Numbers beyond int64 parse as unsigned or floating point and are refused with the others.
        if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)))
            return Fail(std::string("\"") + key + "\" is not a whole number of 64 bits");
        out = it->get<int64_t>();
        return true;
    }

    // One of the names, by position; absent keeps out.
    bool Choice(const Json& object, const char* key, std::initializer_list<const char*> names, int& out)
    {
        std::string text;
        const auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!Text(object, key, text))
            return false;
        int index = 0;
        std::string listed;
        for (const char* name : names)
        {
            if (text == name)
            {
                out = index;
                return true;
            }
            listed += (index == 0 ? "\"" : ", \"") + std::string(name) + "\"";
            ++index;
        }
        return Fail(std::string("\"") + key + "\" is none of " + listed);
    }

    bool Leaderboard(const Json& node, LeaderboardEntry& out)
    {
        if (!node.is_object())
            return Fail("a leaderboard is not an object");
        int order = 0;
        int format = 0;
        if (!Text(node, "identifier", out.identifier) || !Text(node, "title", out.title) ||
            !Choice(node, "order", {"highToLow", "lowToHigh"}, order) ||
            !Choice(node, "format", {"integer", "hundredths", "seconds"}, format))
            return false;
        if (out.identifier.empty())
            return Fail("a leaderboard has no \"identifier\"");
        out.order = static_cast<ScoreOrder>(order);
        out.format = static_cast<ScoreFormat>(format);
        return true;
    }

    bool Score(const Json& node, ScoreSeedEntry& out)
    {
        if (!node.is_object())
            return Fail("a score is not an object");
        if (!Text(node, "leaderboard", out.leaderboardID) || !Text(node, "playerID", out.playerID) ||
            !Integer64(node, "value", out.value) || !Integer64(node, "date", out.date))
            return false;
        if (out.leaderboardID.empty() || out.playerID.empty())
            return Fail("a score has no \"leaderboard\" or no \"playerID\"");
        if (node.find("value") == node.end())
            return Fail("a score has no \"value\"");
        return true;
    }

    const Json* List(const Json& object, const char* key)
    {
        const auto it = object.find(key);
        if (it == object.end())
            return nullptr;
        if (!it->is_array())
        {
            Fail(std::string("\"") + key + "\" is not a list");
            return nullptr;
        }
        if (it->size() > kMaxServicesListEntries)
        {
            Fail(std::string("\"") + key + "\" has too many entries");
            return nullptr;
        }
        return &*it;
    }

    bool Player(const Json& node, PlayerEntry& out, bool local)
    {
        if (!node.is_object())
            return Fail("a player is not an object");
        if (!Text(node, "playerID", out.playerID) || !Text(node, "alias", out.alias) ||
            !Flag(node, "underage", out.underage) || !Path(node, "photo", out.photoPath))
            return false;
        if (out.playerID.empty())
            return Fail("a player has no \"playerID\"");
        if (!local)
            return true;
        if (const Json* friends = List(node, "friends"))
        {
            for (const Json& id : *friends)
            {
                if (!id.is_string())
                    return Fail("a friend ID is not a text");
                out.friendIDs.push_back(id.get<std::string>());
            }
        }
        return error.empty();
    }

    bool Achievement(const Json& node, AchievementDescriptionEntry& out)
    {
        if (!node.is_object())
            return Fail("an achievement is not an object");
        if (!Text(node, "identifier", out.identifier) || !Text(node, "title", out.title) ||
            !Text(node, "achievedDescription", out.achievedDescription) ||
            !Text(node, "unachievedDescription", out.unachievedDescription) ||
            !Integer(node, "maximumPoints", out.maximumPoints) || !Flag(node, "hidden", out.hidden) ||
            !Path(node, "image", out.imagePath))
            return false;
        if (out.identifier.empty())
            return Fail("an achievement has no \"identifier\"");
        return true;
    }
};
} // namespace

bool ParseServicesConfig(std::string_view text, const std::string& folder, ServicesConfig& out, std::string& error)
{
    out = ServicesConfig{};
    if (text.size() > kMaxServicesFileBytes)
    {
        error = "the services file is too large";
        return false;
    }
    // Without exceptions: invalid JSON, invalid UTF-8 in a text and too deep nesting all come back discarded.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        error = "the services file is not a JSON object";
        return false;
    }
    Reader reader{folder, {}};
    std::string service = "available";
    std::string authentication = "signIn";
    bool ok = reader.Text(root, "service", service) && reader.Text(root, "authentication", authentication);
    if (ok && service != "available" && service != "unavailable")
        ok = reader.Fail("\"service\" is neither \"available\" nor \"unavailable\"");
    if (ok && authentication != "signIn" && authentication != "decline")
        ok = reader.Fail("\"authentication\" is neither \"signIn\" nor \"decline\"");
    out.available = service == "available";
    out.authentication = authentication == "decline" ? Authentication::Decline : Authentication::SignIn;
    if (ok)
    {
        const auto latency = root.find("latencySeconds");
        if (latency != root.end())
        {
            if (!latency->is_number() || !std::isfinite(latency->get<double>()) || latency->get<double>() < 0 ||
                latency->get<double>() > 60)
                ok = reader.Fail("\"latencySeconds\" is not a number of seconds from 0 to 60");
            else
                out.latencySeconds = latency->get<double>();
        }
    }
    if (ok)
    {
        const auto local = root.find("localPlayer");
        if (local == root.end())
            ok = reader.Fail("there is no \"localPlayer\"");
        else
            ok = reader.Player(*local, out.localPlayer, true);
    }
    if (ok)
        if (const Json* players = reader.List(root, "players"))
            for (const Json& node : *players)
                if (!(ok = reader.Player(node, out.players.emplace_back(), false)))
                    break;
    if (ok)
        if (const Json* achievements = reader.List(root, "achievements"))
            for (const Json& node : *achievements)
                if (!(ok = reader.Achievement(node, out.achievements.emplace_back())))
                    break;
    if (ok)
        if (const Json* boards = reader.List(root, "leaderboards"))
            for (const Json& node : *boards)
                if (!(ok = reader.Leaderboard(node, out.leaderboards.emplace_back())))
                    break;
    if (ok)
        if (const Json* scores = reader.List(root, "scores"))
            for (const Json& node : *scores)
                if (!(ok = reader.Score(node, out.scores.emplace_back())))
                    break;
    for (const ScoreSeedEntry& score : out.scores)
    {
        if (!ok)
            break;
        const bool known = std::any_of(out.leaderboards.begin(), out.leaderboards.end(),
                                       [&](const LeaderboardEntry& board) { return board.identifier == score.leaderboardID; });
        if (!known)
            ok = reader.Fail("a score names a leaderboard the file does not have");
    }
    ok = ok && reader.error.empty();
    if (!ok)
    {
        error = reader.error;
        out = ServicesConfig{};
    }
    return ok;
}

bool ReadServicesFile(const std::string& path, ServicesConfig& out, std::string& error)
{
    std::string text;
    if (!ReadBoundedFile(path, kMaxServicesFileBytes, text))
    {
        error = "cannot read the services file " + path;
        return false;
    }
    const size_t slash = path.find_last_of('/');
    return ParseServicesConfig(text, slash == std::string::npos ? std::string() : path.substr(0, slash), out, error);
}
} // namespace gamekit
