// ContentReader: member reads with the place of the first fault, over the project's strict JSON parser.
#include "tools/content/ContentReader.h"

#include "core/FormatString.h"
#include "core/StringUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace content {
namespace {

// Parses a JSON description and reads its members one at a time, checking each for type and range
// before it reaches the caller's variable. Parse has to come first, since it fills the list of
// overflowing literals that NumberValue later quotes. The typed reads fetch their member through
// Member, which returns null both for an absent optional member and for a fault; Ok() tells the
// two apart. Fail keeps the first fault, and Member, NumberValue and ObjectWithMembers give up
// once one is kept, so a caller can chain reads and look at the error at the end.
bool IsFileNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '@' || c == '.';
}

// The comma goes before each choice except the first, so "fill" and "line" give "fill, line", and
// no choices give an empty string.
std::string ChoiceList(std::initializer_list<const char*> choices)
{
    std::string list;
    for (const char* choice : choices)
        list += (list.empty() ? "" : ", ") + std::string(choice);
    return list;
}

} // namespace

// An empty parent stands for the document itself, so a top-level key gets no leading dot: "" and
// "images" give "images", while "images[2]" and "shapes" give "images[2].shapes".
std::string MemberPath(const std::string& parent, std::string_view key)
{
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string ElementPath(const std::string& parent, size_t index)
{
    return parent + "[" + std::to_string(index) + "]";
}

bool ContentReader::Parse(std::string_view text, JSONValue& outDocument)
{
    std::string parseError;
    std::string edited;
    bool parsed = ParseJSON(text, outDocument, parseError);
    // A literal past the double range (1e999) is refused by the parser before any member is known; read as the
    // infinity it stands for, it is refused again where its member is read, which names the member.
    for (int tries = 0; !parsed && tries < 64; ++tries)
    {
        unsigned line = 0;
        unsigned column = 0;
        const size_t quote = parseError.find(": number overflow parsing '");
        // The search depends on the parser's exact wording of the fault and its place; if that
        // wording changes, this repair no longer takes effect. With another kind of error the loop
        // ends and the error is reported below.
        if (quote == std::string::npos || std::sscanf(parseError.c_str(), "line %u, column %u", &line, &column) != 2)
            break;
        const size_t literalAt = quote + std::strlen(": number overflow parsing '");
        const std::string literal = parseError.substr(literalAt, parseError.find('\'', literalAt) - literalAt);
        // The text is copied only at the first overflow. Later rounds edit the same copy, so
        // earlier replacements stay and the next parse gets past them to the following literal.
        if (edited.empty())
            edited.assign(text);
        size_t lineStart = 0;
        for (unsigned l = 1; l < line && lineStart != std::string::npos; ++l)
        {
            const size_t next = edited.find('\n', lineStart);
            lineStart = next == std::string::npos ? next : next + 1;
        }
        const size_t at = lineStart == std::string::npos || column == 0 ? std::string::npos : lineStart + column - 1;
        // npos is the largest size_t, so this one test also catches a missing line and column 0.
        // The literal must stand exactly at the computed place before anything is replaced.
        if (at >= edited.size() || edited.compare(at, literal.size(), literal) != 0)
            break;
        edited.replace(at, literal.size(), literal[0] == '-' ? "\"-Infinity\"" : "\"Infinity\"");
        overflows.push_back(literal + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")");
        parseError.clear();
        parsed = ParseJSON(edited, outDocument, parseError);
    }
    if (!parsed)
        return Fail("", "not JSON: " + parseError);
    if (!outDocument.IsObject())
        return Fail("", "the description must be a JSON object");
    return true;
}

// Returns false so that a caller can report and leave in one return statement. An empty path means
// the document as a whole, and the message then goes straight from the file name to the fault.
bool ContentReader::Fail(const std::string& path, const std::string& what)
{
    if (error.empty())
        error = fileName + ": " + (path.empty() ? "" : path + ": ") + what;
    return false;
}

bool ContentReader::ObjectWithMembers(const JSONValue& value, const std::string& path,
                                      std::initializer_list<const char*> keys)
{
    if (!Ok())
        return false;
    if (!value.IsObject())
        return Fail(path, "must be an object");
    // Looks only for keys outside the list; a listed key that is absent is left for Member to
    // report. The scan follows the object's own order and stops at the first unknown key.
    for (size_t i = 0; i < value.Size(); ++i)
    {
        bool known = false;
        for (const char* key : keys)
            known = known || value.KeyAt(i) == key;
        if (!known)
            return Fail(MemberPath(path, value.KeyAt(i)), "unknown member (known: " + ChoiceList(keys) + ")");
    }
    return true;
}

const JSONValue* ContentReader::Member(const JSONValue& object, const std::string& path, const char* key,
                                       bool required)
{
    if (!Ok())
        return nullptr;
    // A value that is not an object counts as having no members, so Find is not called on it and a
    // required member is reported as missing.
    const JSONValue* member = object.IsObject() ? object.Find(key) : nullptr;
    if (member == nullptr && required)
        Fail(MemberPath(path, key), "missing");
    return member;
}

const JSONValue* ContentReader::Array(const JSONValue& object, const std::string& path, const char* key,
                                      size_t maxCount, bool required)
{
    const JSONValue* member = Member(object, path, key, required);
    if (member == nullptr)
        return nullptr;
    // Fail returns bool but this method returns a pointer; the comma operator keeps the fault and
    // then yields null.
    if (!member->IsArray())
        return Fail(MemberPath(path, key), "must be an array"), nullptr;
    if (member->Size() > maxCount)
        return Fail(MemberPath(path, key), FormatString("holds %zu elements; at most %zu are allowed", member->Size(),
                                                        maxCount)),
               nullptr;
    return member;
}

bool ContentReader::NumberValue(const JSONValue& value, const std::string& path, double min, double max,
                                double& outValue)
{
    if (!Ok())
        return false;
    // The project's JSON writes non-finite numbers as these strings; a generator has no use for any of them.
    if (value.IsString() && (value.GetText() == "NaN" || value.GetText() == "Infinity" ||
                             value.GetText() == "-Infinity"))
    {
        // The first infinity read is taken for the first overflowing literal: members are read in text order.
        if (value.GetText() != "NaN" && !overflows.empty())
            return Fail(path, overflows.front() + " is not a finite number");
        return Fail(path, "is " + value.GetText() + "; a finite number is needed");
    }
    double read = 0;
    if (!value.IsNumber() || !value.GetDouble(read))
        return Fail(path, "must be a number");
    if (!std::isfinite(read))
        return Fail(path, JSONNumberForMessage(value) + " is not a finite number");
    // Both bounds are allowed values. outValue is assigned only after every check has passed, so a
    // refused number leaves the caller's value as it was.
    if (!(read >= min && read <= max))
        return Fail(path, FormatString("%s is outside [%g, %g]", JSONNumberForMessage(value).c_str(), min, max));
    outValue = read;
    return true;
}

bool ContentReader::Number(const JSONValue& object, const std::string& path, const char* key, double min,
                           double max, double& inOutValue, bool required)
{
    const JSONValue* member = Member(object, path, key, required);
    // Null with no fault kept means absent and optional: the read succeeds and inOutValue keeps
    // the caller's default. Null with a fault kept gives false. Integer, Text, Colour and Choice
    // use the same test.
    if (member == nullptr)
        return Ok();
    return NumberValue(*member, MemberPath(path, key), min, max, inOutValue);
}

bool ContentReader::Integer(const JSONValue& object, const std::string& path, const char* key, int64_t min,
                            int64_t max, int64_t& inOutValue, bool required)
{
    const JSONValue* member = Member(object, path, key, required);
    if (member == nullptr)
        return Ok();
    const std::string at = MemberPath(path, key);
    double any = 0;
    // Infinite bounds switch the range test off, so this call only refuses values that are not
    // numbers or not finite. The range is tested below on the int64_t, because a double cannot
    // hold every integer above 2^53, for example 9007199254740993.
    if (!NumberValue(*member, at, -INFINITY, INFINITY, any))
        return false;
    int64_t read = 0;
    if (!member->GetInteger(read))
        return Fail(at, JSONNumberForMessage(*member) + " is not an integer");
    if (read < min || read > max)
        return Fail(at, FormatString("%s is outside [%lld, %lld]", JSONNumberForMessage(*member).c_str(),
                                     static_cast<long long>(min), static_cast<long long>(max)));
    inOutValue = read;
    return true;
}

bool ContentReader::Text(const JSONValue& object, const std::string& path, const char* key, std::string& inOutValue,
                         bool required)
{
    const JSONValue* member = Member(object, path, key, required);
    if (member == nullptr)
        return Ok();
    if (!member->IsString())
        return Fail(MemberPath(path, key), "must be a string");
    inOutValue = member->GetText();
    return true;
}

bool ContentReader::Colour(const JSONValue& object, const std::string& path, const char* key, Rgba& inOutValue,
                           bool required)
{
    std::string text;
    // Looked up here as well because Text succeeds on an absent optional member; text would then
    // stay empty and be refused as a colour.
    const JSONValue* member = Member(object, path, key, required);
    if (member == nullptr)
        return Ok();
    if (!Text(object, path, key, text))
        return false;
    const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#';
    // Alpha starts as 15 and 15, which makes 255, so the six-digit form is opaque. "#FF8000" gives
    // 15 15 8 0 0 0 15 15 and so 255, 128, 0, 255. The loop runs only for the two accepted
    // lengths, which keeps the index within the eight entries.
    int digits[8] = {0, 0, 0, 0, 0, 0, 15, 15};
    for (size_t i = 1; shaped && i < text.size(); ++i)
        digits[i - 1] = HexDigit(text[i]);
    for (int digit : digits)
        if (!shaped || digit < 0)
            return Fail(MemberPath(path, key), "'" + text + "' is not a colour (#RRGGBB or #RRGGBBAA)");
    inOutValue = Rgba{uint8_t(digits[0] * 16 + digits[1]), uint8_t(digits[2] * 16 + digits[3]),
                      uint8_t(digits[4] * 16 + digits[5]), uint8_t(digits[6] * 16 + digits[7])};
    return true;
}

bool ContentReader::OutputName(const JSONValue& object, const std::string& path, const char* key,
                               std::string& outValue, bool inFolders)
{
    std::string text;
    if (!Text(object, path, key, text, true))
        return false;
    bool safe = !text.empty() && text.size() <= (inFolders ? 200u : 100u);
    // Each segment between slashes is a plain name: not empty, not starting with '.', so never "." or "..".
    for (size_t start = 0; safe && start <= text.size();)
    {
        // Without inFolders the whole text is one segment, and a '/' then fails the character
        // test. For "Sounds/StepA" the segments run from 0 to 6 and from 7 to 12; start then
        // becomes 13 and the loop ends.
        const size_t end = inFolders ? std::min(text.find('/', start), text.size()) : text.size();
        safe = end > start && end - start <= 100 && text[start] != '.';
        for (size_t i = start; safe && i < end; ++i)
            safe = IsFileNameCharacter(text[i]);
        // After a trailing slash start equals text.size(). The loop's <= still visits that empty
        // segment, which is how "Sounds/" is refused.
        start = end + 1;
    }
    if (!safe)
        return Fail(MemberPath(path, key), "'" + text + "' is not a file name (letters, digits, '_', '-', '@', '.'; "
                                           "not starting with '.'; at most 100 characters" +
                                           (inFolders ? "; folders joined by '/'" : "") + ")");
    outValue = text;
    return true;
}

// inOutValue changes only on a match. When the member is absent, the caller's value is kept
// without being compared with the choices.
bool ContentReader::Choice(const JSONValue& object, const std::string& path, const char* key,
                           std::initializer_list<const char*> choices, std::string& inOutValue, bool required)
{
    std::string text = inOutValue;
    const JSONValue* member = Member(object, path, key, required);
    if (member == nullptr)
        return Ok();
    if (!Text(object, path, key, text))
        return false;
    for (const char* choice : choices)
        if (text == choice)
        {
            inOutValue = text;
            return true;
        }
    return Fail(MemberPath(path, key), "unknown " + std::string(key) + " '" + text + "' (known: " +
                                       ChoiceList(choices) + ")");
}

bool ReadDescriptionFile(const std::string& path, std::string& outText, std::string& outError)
{
    // Binary mode avoids line-end translation, so the size found by seeking to the end matches the
    // bytes that are read.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        outError = path + ": cannot be read";
        return false;
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    // Checked before the buffer is resized, so a file over the limit of 16777216 bytes costs no
    // allocation; a file of exactly that size is accepted.
    if (size < 0 || uint64_t(size) > kMaxDescriptionBytes)
    {
        outError = path + FormatString(": larger than %zu bytes", kMaxDescriptionBytes);
        return false;
    }
    stream.seekg(0, std::ios::beg);
    outText.resize(size_t(size));
    // An empty file skips the read and succeeds with empty text, which is left for the parser to
    // judge. A read that ends early fails the stream, so a partly filled outText is reported as a
    // fault.
    if (size > 0 && !stream.read(outText.data(), size))
    {
        outError = path + ": cannot be read";
        return false;
    }
    return true;
}

} // namespace content
