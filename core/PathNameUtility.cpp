// PathNameUtility: text functions on "/"-separated path names; none touches the file system.
#include "core/PathNameUtility.h"

namespace
{
// Advances past the next "/" at or after offset, n times; returns the position of the last "/" passed.
size_t SkipPathComponents(const std::string& path, size_t offset, int count)
{
    // Stays npos when no "/" is found. With fewer than count slashes left, the last one found is
    // the answer.
    size_t lastSlash = std::string::npos;
    size_t cursor = offset;
    for (int i = 0; i < count; ++i)
    {
        const size_t slash = path.find('/', cursor);
        if (slash == std::string::npos)
            break;
        lastSlash = slash;
        cursor = slash + 1;
    }
    return lastSlash;
}

// Removes everything before the "/" that ends the skipped components.
void RemoveSkippedPrefix(std::string& path, size_t offset, int count)
{
    const size_t slash = SkipPathComponents(path, offset, count);
    // The "/" itself stays, so the shortened path starts at the root: "/dir", not "dir".
    if (slash != std::string::npos)
        path.erase(0, slash);
}

// The "." that starts the last component's extension, or npos.
size_t ExtensionDot(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return dot;
    const size_t slash = path.rfind('/');
    // A "." before the last "/" belongs to a directory: "a.b/c" has no extension. A leading "."
    // does count, so ".cfg" has the extension "cfg" and an empty stem.
    return (slash != std::string::npos && slash > dot) ? std::string::npos : dot;
}

inline char PathFoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
}

std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result = a;
    // Exactly one "/" must stand at the joint: "a/" with "/b" drops one, "a" with "b" gains one,
    // and the mixed cases already have it.
    const bool aEndsWithSlash = a.back() == '/';
    const bool bBeginsWithSlash = b.front() == '/';
    if (aEndsWithSlash && bBeginsWithSlash)
        result.append(b, 1, std::string::npos);
    else if (!aEndsWithSlash && !bBeginsWithSlash)
        result.append(1, '/').append(b);
    else
        result.append(b);
    return result;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string PathExtension(const std::string& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string StripPathExtension(const std::string& path)
{
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string LastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string PathDirectory(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::vector<std::string> SplitString(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The loop runs one step past the text so that the last piece is closed too. The length test
    // comes first, so text[length] is not read and the text needs no terminator.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

void ConvertBackslashes(std::string& inOutText)
{
    for (char& c : inOutText)
    {
        if (c == '\\')
            c = '/';
    }
}

std::string StripPathRoot(const std::string& path)
{
    std::string result = path;
    ConvertBackslashes(result);
    // The "//?/" and "//./" forms must be tested before the plain "//" form, which would match
    // them as well. The offsets passed below lie one past a component's first character, so that
    // component is taken to be non-empty.
    if (result.compare(0, 4, "//?/") == 0)
    {
        // "//?/UNC/server/share/dir" loses server and share and becomes "/dir". "//?/C:/dir" has a
        // colon, so one component goes and "/dir" is left.
        if (result.compare(4, 4, "UNC/") == 0)
            RemoveSkippedPrefix(result, 9, 2);
        else
            RemoveSkippedPrefix(result, 5, result.find(':', 4) != std::string::npos ? 1 : 2);
    }
    if (result.compare(0, 4, "//./") == 0)
        RemoveSkippedPrefix(result, 5, 1);
    if (result.compare(0, 2, "//") == 0)
        RemoveSkippedPrefix(result, 3, 2);
    // Handles plain drive paths: "C:/dir" becomes "/dir", while "C:dir" becomes "dir" with no
    // leading "/".
    const size_t colon = result.find(':');
    if (colon != std::string::npos)
        result.erase(0, colon + 1);
    return result;
}

std::string NormalizePath(const std::string& path, int flags)
{
    std::string text = StripPathRoot(path);
    // Runs after StripPathRoot, which needs the leading "//" to recognise a network path. Each
    // pass removes one "/", so "a///b" takes two passes to become "a/b".
    for (size_t doubled = text.find("//"); doubled != std::string::npos; doubled = text.find("//"))
        text.erase(doubled, 1);
    if (text.empty())
        return text;
    // Both ends are noted now because SplitString drops the empty pieces that would show them.
    const bool beganWithSlash = text.front() == '/';
    const bool endedWithSlash = text.back() == '/';
    const bool relativeToRoot = (flags & kNormalizePathRelativeToRoot) != 0;

    std::vector<std::string> kept;
    size_t leadingParents = 0;  // ".." pieces kept at the front; they cannot be collapsed
    for (const std::string& piece : SplitString(text.data(), text.size(), '/'))
    {
        if (piece == ".")
            continue;
        if (piece == "..")
        {
            // More pieces than leading parents means the last one is a real name that ".." can
            // cancel. "../a/../b" keeps "..", adds and removes "a", and ends as "../b". With the
            // relative-to-root flag a surplus ".." is dropped instead.
            if (kept.size() > leadingParents)
                kept.pop_back();
            else if (!relativeToRoot)
            {
                kept.push_back(piece);
                ++leadingParents;
            }
            continue;
        }
        kept.push_back(piece);
    }
    // Input such as "a/.." or "/" leaves nothing and gives an empty string. Returning here also
    // means the pop_back below has a character to remove.
    if (kept.empty())
        return std::string();

    std::string result;
    if (beganWithSlash && !relativeToRoot)
        result += '/';
    for (const std::string& piece : kept)
        result.append(piece).append(1, '/');
    if (!endedWithSlash)
        result.pop_back();
    return result;
}

bool PathBeginsWithIgnoreCase(const std::string& path, const std::string& prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (PathFoldCase(path[i]) != PathFoldCase(prefix[i]))
            return false;
    }
    // The order of the tests guards the accesses: equal sizes are settled before
    // path[prefix.size()] is read, and an empty prefix before back(). "/data" matches "/Data/x"
    // but not "/data2", where the next character is "2".
    return prefix.empty() || path.size() == prefix.size() || path[prefix.size()] == '/' || prefix.back() == '/';
}
