// Library: Metal shader libraries made from source text, and the functions they hold.
#include "kits/metal/Library.h"

#include <algorithm>
#include <cctype>

namespace mtlkit
{
namespace
{

// The source with comments turned into spaces (newlines kept, so line numbers stay right).
std::string LibraryStripComments(std::string_view source)
{
    std::string text(source);
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] == '/' && text[i + 1] == '/')
        {
            // Stops on the newline, which stays in the text and is stepped over by the for loop.
            while (i < text.size() && text[i] != '\n')
                text[i++] = ' ';
        }
        else if (text[i] == '/' && text[i + 1] == '*')
        {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            for (; i < stop; ++i)
            {
                if (text[i] != '\n')
                    text[i] = ' ';
            }
            // The inner loop ended one past the comment; stepping back offsets the coming ++i, so
            // a second comment starting right there is seen.
            --i;
        }
    }
    return text;
}

// Empty when every bracket closes in order; otherwise the failure reason.
std::string LibraryCheckBrackets(const std::string& text)
{
    // Brackets still open, innermost last. In ([)] the ) meets a [ on top and is reported,
    // although the counts would match.
    std::vector<char> open;
    int line = 1;
    for (char c : text)
    {
        if (c == '\n')
            ++line;
        else if (c == '{' || c == '(' || c == '[')
            open.push_back(c);
        else if (c == '}' || c == ')' || c == ']')
        {
            const char expected = c == '}' ? '{' : c == ')' ? '(' : '[';
            if (open.empty() || open.back() != expected)
                return "program_source:" + std::to_string(line) + ": error: unexpected '" + std::string(1, c) + "'";
            open.pop_back();
        }
    }
    // Asks for the partner of the innermost open bracket: text ending after {( reports an expected
    // ')'.
    if (!open.empty())
        return "program_source:" + std::to_string(line) + ": error: expected '" +
               std::string(1, open.back() == '{' ? '}' : open.back() == '(' ? ')' : ']') + "' at end of input";
    return {};
}

bool LibraryIsIdentifierChar(char c)
{
    // The cast is needed because isalnum takes unsigned char values or EOF, and a plain char may
    // be negative.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The identifier that starts at or after position, and the position after it; empty at the end.
std::string LibraryNextIdentifier(const std::string& text, size_t& position)
{
    while (position < text.size() && !LibraryIsIdentifierChar(text[position]))
        ++position;
    const size_t start = position;
    while (position < text.size() && LibraryIsIdentifierChar(text[position]))
        ++position;
    return text.substr(start, position - start);
}

size_t LibraryMatchingClose(const std::string& text, size_t openPosition)
{
    // openPosition must be at an opening bracket. Counting only that kind finds the right partner
    // because LibraryCheckBrackets has already shown that the kinds nest properly.
    const char open = text[openPosition];
    const char close = open == '{' ? '}' : open == '(' ? ')' : ']';
    int depth = 0;
    for (size_t i = openPosition; i < text.size(); ++i)
    {
        if (text[i] == open)
            ++depth;
        else if (text[i] == close && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Indices of [[attribute(N)]] inside the body of the named structure.
std::vector<NSUInteger> LibraryStructAttributes(const std::string& text, const std::string& structName)
{
    std::vector<NSUInteger> attributes;
    size_t position = 0;
    while ((position = text.find("struct", position)) != std::string::npos)
    {
        size_t after = position + 6;
        // Rejects "struct" inside a longer word such as mystruct or structure.
        const bool wholeWord = (position == 0 || !LibraryIsIdentifierChar(text[position - 1])) &&
                               after < text.size() && !LibraryIsIdentifierChar(text[after]);
        position = after;
        if (!wholeWord || LibraryNextIdentifier(text, after) != structName)
            continue;
        // A semicolon before any brace means no body, as in a forward declaration, so the search
        // goes on to a later definition.
        const size_t open = text.find_first_of("{;", after);
        if (open == std::string::npos || text[open] != '{')
            continue;
        const size_t close = LibraryMatchingClose(text, open);
        const std::string body = text.substr(open, close - open);
        size_t at = 0;
        while ((at = body.find("attribute", at)) != std::string::npos)
        {
            at += 9;
            // From attribute(3) this skips the bracket and lands on 3. A longer word such as
            // attributes stops at the s and is passed over.
            size_t digit = body.find_first_not_of(" \t\r\n(", at);
            if (digit == std::string::npos || std::isdigit(static_cast<unsigned char>(body[digit])) == 0)
                continue;
            // At most 10 characters are passed on, and a 10-digit number fits 64 bits, so stoull
            // cannot go out of range.
            attributes.push_back(std::stoull(body.substr(digit, 10)));
        }
        break;
    }
    // unique drops only adjacent duplicates, so the sort comes first: 2, 0, 2 becomes 0, 2.
    std::sort(attributes.begin(), attributes.end());
    attributes.erase(std::unique(attributes.begin(), attributes.end()), attributes.end());
    return attributes;
}

// The type name of the parameter marked [[stage_in]] in a parameter list, or empty.
std::string LibraryStageInType(const std::string& parameters)
{
    const size_t mark = parameters.find("stage_in");
    if (mark == std::string::npos)
        return {};
    // The parameter begins after the nearest comma before the mark, or at 0 when it is the first.
    // In "constant U& u, VSIn in [[stage_in]]" the next identifier from there is VSIn.
    size_t start = parameters.rfind(',', mark);
    start = start == std::string::npos ? 0 : start + 1;
    std::string type = LibraryNextIdentifier(parameters, start);
    if (type == "const")
        type = LibraryNextIdentifier(parameters, start);
    return type;
}

} // namespace

MTLFunction::MTLFunction(std::string name, MTLFunctionType type, std::vector<NSUInteger> stageInputAttributes)
    : m_Name(std::move(name)), m_Type(type), m_StageInputAttributes(std::move(stageInputAttributes))
{
}

std::shared_ptr<MTLLibrary> MTLLibrary::FromSource(std::shared_ptr<MTLDevice> device, std::string_view source,
                                                   MTLError* outError)
{
    const std::string text = LibraryStripComments(source);
    // Has to run before the scan below: with balanced brackets, depth cannot go negative and
    // LibraryMatchingClose finds a partner for the parameter list.
    if (std::string reason = LibraryCheckBrackets(text); !reason.empty())
    {
        if (outError != nullptr)
            *outError = MTLError{"Compilation failed", std::move(reason)};
        return nullptr;
    }

    auto library = std::make_shared<MTLLibrary>();
    library->m_Device = std::move(device);
    // A function is declared at file scope as: qualifier, return type, name, parameter list.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        // Only the first character of an identifier outside all braces goes on, so words in
        // structure and function bodies are not taken for qualifiers.
        if (depth != 0 || !LibraryIsIdentifierChar(c) || (i > 0 && LibraryIsIdentifierChar(text[i - 1])))
            continue;
        size_t position = i;
        const std::string qualifier = LibraryNextIdentifier(text, position);
        const MTLFunctionType type = qualifier == "vertex"     ? MTLFunctionTypeVertex
                                     : qualifier == "fragment" ? MTLFunctionTypeFragment
                                     : qualifier == "kernel"   ? MTLFunctionTypeKernel
                                                               : MTLFunctionType{};
        // Leaves i on the last character of the word, so the loop's ++i resumes just after it.
        i = position - 1;
        if (type == MTLFunctionType{})
            continue;
        // A semicolon or brace before any parenthesis means this qualifier starts no parameter
        // list.
        const size_t open = text.find_first_of("(;{", position);
        if (open == std::string::npos || text[open] != '(')
            continue;
        // The name is the last identifier before the parameter list.
        size_t nameEnd = open;
        // In "vertex VSOut main0 (" this skips the space, and the next loop walks back over main0.
        // Stopping at position keeps the qualifier itself from being taken as the name.
        while (nameEnd > position && !LibraryIsIdentifierChar(text[nameEnd - 1]))
            --nameEnd;
        size_t nameStart = nameEnd;
        while (nameStart > position && LibraryIsIdentifierChar(text[nameStart - 1]))
            --nameStart;
        if (nameStart == nameEnd)
            continue;
        const size_t close = LibraryMatchingClose(text, open);
        std::vector<NSUInteger> attributes;
        if (type == MTLFunctionTypeVertex)
        {
            const std::string stageIn = LibraryStageInType(text.substr(open + 1, close - open - 1));
            if (!stageIn.empty())
                attributes = LibraryStructAttributes(text, stageIn);
        }
        library->m_Functions.push_back(
            std::make_shared<MTLFunction>(text.substr(nameStart, nameEnd - nameStart), type, std::move(attributes)));
        // Skips the parameter list; the opening brace of a body after it is still met by the loop
        // and raises depth.
        i = close;
    }
    return library;
}

std::vector<std::string> MTLLibrary::functionNames() const
{
    std::vector<std::string> names;
    for (const auto& function : m_Functions)
        names.push_back(function->name());
    return names;
}

std::shared_ptr<MTLFunction> MTLLibrary::newFunctionWithName(std::string_view name) const
{
    for (const auto& function : m_Functions)
    {
        // If a name occurs twice, the first in source order wins. Repeated calls return the same
        // shared function object.
        if (function->name() == name)
            return function;
    }
    return nullptr;
}

} // namespace mtlkit
