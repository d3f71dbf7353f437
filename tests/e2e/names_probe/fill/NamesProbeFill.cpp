// names_probe_fill: writes a level description from a template whose registry texts are placeholders, so the level
// holds the compiled registry's texts and no copy of them. "@CONSTANT@" is the constant's text, "@CONSTANT:lower@"
// the text in lower case (the resource map's keys); the text is escaped for a JSON string. "--rename
// CONSTANT=TEXT" puts another text in the constant's place, for a level that breaks the registry on purpose. A
// placeholder or a rename naming no constant of the registry fails, naming it.
//
//   names_probe_fill TEMPLATE OUT [--rename CONSTANT=TEXT]...
#include "game/names/NameRegistry.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

const game::names::NameEntry* FindConstant(const std::string& constant)
{
    for (const game::names::NameTable& table : game::names::kNameTables)
        for (const game::names::NameEntry& entry : table.entries)
            if (constant == entry.constant)
                return &entry;
    return nullptr;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string JsonEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "names_probe_fill: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Fail("usage: names_probe_fill TEMPLATE OUT [--rename CONSTANT=TEXT]...");
    const std::string templatePath = argv[1];
    std::map<std::string, std::string> renamed;
    for (int i = 3; i < argc; ++i)
    {
        const std::string option = argv[i];
        const size_t equals = i + 1 < argc ? std::string(argv[i + 1]).find('=') : std::string::npos;
        if (option != "--rename" || equals == std::string::npos)
            return Fail("expected --rename CONSTANT=TEXT, got '" + option + "'");
        const std::string rename = argv[++i];
        const std::string constant = rename.substr(0, equals);
        if (FindConstant(constant) == nullptr)
            return Fail("--rename " + rename + ": '" + constant + "' is no constant of the names registry");
        renamed[constant] = rename.substr(equals + 1);
    }

    std::ifstream in(templatePath, std::ios::binary);
    if (!in)
        return Fail(templatePath + ": cannot be read");
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();

    // A placeholder is '@', a constant's name (with ":lower" after it), '@'; any other '@' (a reference "@id")
    // is copied as it is.
    std::string out;
    int line = 1;
    for (size_t at = 0; at < text.size();)
    {
        if (text[at] == '\n')
            ++line;
        size_t end = at + 1;
        while (text[at] == '@' && end < text.size() && IsNameCharacter(text[end]))
            ++end;
        std::string constant = text.substr(at + 1, end - at - 1);
        bool lower = false;
        if (text[at] == '@' && !constant.empty() && text.compare(end, 6, ":lower") == 0)
        {
            lower = true;
            end += 6;
        }
        if (text[at] != '@' || constant.empty() || end >= text.size() || text[end] != '@')
        {
            out += text[at++];
            continue;
        }
        const game::names::NameEntry* entry = FindConstant(constant);
        if (entry == nullptr)
            return Fail(templatePath + ": line " + std::to_string(line) + ": '" + constant +
                        "' is no constant of the names registry");
        auto override = renamed.find(constant);
        const std::string value = override != renamed.end() ? override->second : entry->text;
        out += JsonEscaped(lower ? Lower(value) : value);
        at = end + 1;
    }

    std::ofstream written(argv[2], std::ios::binary);
    written << out;
    if (!written.flush())
        return Fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
