// ClassCheck: layout coverage from the registered fields, message-name spelling, and the kept problems.
#include "kits/ravlex/ClassCheck.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Runtime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>

namespace ravlex {

namespace {

struct ClassProblems {
    std::mutex mutex;
    std::vector<std::string> messages;
    bool stopsStart = false;
};

// Never destroyed: classes register during static initialisation.
ClassProblems& Problems()
{
    static ClassProblems* problems = new ClassProblems;
    return *problems;
}

int32_t AlignUp(int32_t value, int32_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

bool IsCorlibClass(const Class* klass)
{
    return klass->image != nullptr && klass->image->name == "mscorlib";
}

struct FieldSpan {
    int32_t offset;
    int32_t size;
    int32_t alignment;
};

FieldSpan SpanOf(const Field* field)
{
    const Class* type = field->type->klass;
    if (type->valueType)
        return {field->offset, type->valueSize, std::max(1, type->alignment)};
    return {field->offset, 8, 8};
}

// Where the fields of a class end, as a derived class's fields may begin (they may take the parent's tail
// padding). An unchecked class (the core library's) keeps its size: its private data is not in its fields.
int32_t FieldsEnd(const Class* klass)
{
    if (klass == nullptr)
        return static_cast<int32_t>(sizeof(Object));
    if (IsCorlibClass(klass) || klass->valueType)
        return klass->instanceSize;
    int32_t end = FieldsEnd(klass->parent);
    for (int32_t offset : klass->interfaceOffsets)
        end = std::max(end, offset + 8);
    for (const Field* field : klass->fields) {
        if (!(field->flags & FieldAttributes::Static)) {
            const FieldSpan span = SpanOf(field);
            end = std::max(end, span.offset + span.size);
        }
    }
    return end;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Optimal string alignment distance (insertions, deletions, substitutions and swaps of neighbours) when it is at
// most `limit`, else limit + 1. Three rows, stopped once two rows in a row are all over the limit: no later row can
// come back under it. Every process start runs this for each script method against each message of like length.
int32_t EditDistanceUpTo(std::string_view a, std::string_view b, int32_t limit)
{
    const size_t m = b.size();
    constexpr size_t kRowOnStack = 64;
    int32_t stack[3][kRowOnStack + 1];
    std::vector<int32_t> heap;
    int32_t* rows[3] = {stack[0], stack[1], stack[2]};
    if (m > kRowOnStack) {
        heap.resize(3 * (m + 1));
        for (size_t r = 0; r < 3; ++r)
            rows[r] = heap.data() + r * (m + 1);
    }
    int32_t* beforeLast = rows[0];  // row i - 2
    int32_t* last = rows[1];        // row i - 1
    int32_t* current = rows[2];
    for (size_t j = 0; j <= m; ++j)
        last[j] = static_cast<int32_t>(j);
    int32_t lastMinimum = 0;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int32_t>(i);
        int32_t minimum = current[0];
        for (size_t j = 1; j <= m; ++j) {
            int32_t value = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            value = std::min(value, last[j] + 1);
            value = std::min(value, current[j - 1] + 1);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                value = std::min(value, beforeLast[j - 2] + 1);
            current[j] = value;
            minimum = std::min(minimum, value);
        }
        if (minimum > limit && lastMinimum > limit)
            return limit + 1;
        lastMinimum = minimum;
        int32_t* reused = beforeLast;
        beforeLast = last;
        last = current;
        current = reused;
    }
    return std::min(last[m], limit + 1);
}

bool IsNeighbourSwap(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    size_t first = 0;
    while (first < a.size() && a[first] == b[first])
        ++first;
    return first + 1 < a.size() && a[first] == b[first + 1] && a[first + 1] == b[first] &&
           a.substr(first + 2) == b.substr(first + 2);
}

// The name is the message with one of its letters typed twice ("Updatte").
bool IsDoubledLetter(std::string_view name, std::string_view message)
{
    if (name.size() != message.size() + 1)
        return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] == name[i - 1] && name.substr(0, i) == message.substr(0, i) &&
            name.substr(i + 1) == message.substr(i))
            return true;
    return false;
}

std::string ClassDisplayName(const Class* klass)
{
    Type type = klass->byval;
    return TypeGetName(&type);
}

} // namespace

std::vector<ByteRange> FindUncoveredBytes(const Class* klass)
{
    std::vector<ByteRange> uncovered;
    if (IsCorlibClass(klass) || klass->enumType || klass->interfaceType || klass->genericDefinition)
        return uncovered;
    const int32_t header = static_cast<int32_t>(sizeof(Object));
    // Value-type field offsets count the box header, which the value itself does not have.
    const int32_t shown = klass->valueType ? header : 0;
    std::vector<FieldSpan> spans;
    for (const Field* field : klass->fields)
        if (!(field->flags & FieldAttributes::Static))
            spans.push_back(SpanOf(field));
    // The vtable pointer of an interface's C++ subobject holds no script data.
    for (int32_t offset : klass->interfaceOffsets)
        if (offset >= static_cast<int32_t>(sizeof(Object)))
            spans.push_back({offset, 8, 8});
    std::sort(spans.begin(), spans.end(), [](const FieldSpan& a, const FieldSpan& b) { return a.offset < b.offset; });
    int32_t cursor = klass->valueType ? header : FieldsEnd(klass->parent);
    for (const FieldSpan& span : spans) {
        if (span.offset > cursor && span.offset != AlignUp(cursor, span.alignment))
            uncovered.push_back({cursor - shown, span.offset - 1 - shown});
        cursor = std::max(cursor, span.offset + span.size);
    }
    const int32_t end = klass->instanceSize;
    if (end > cursor && end != AlignUp(cursor, klass->alignment))
        uncovered.push_back({cursor - shown, end - 1 - shown});
    return uncovered;
}

std::string MisspeltMessageName(const std::string& name, std::span<const char* const> messageNames)
{
    for (const char* message : messageNames)
        if (name == message)
            return std::string();
    for (const char* messageText : messageNames) {
        // Every test below needs lengths at most two apart (an edit distance is at least the length difference),
        // so the far ones are passed over first: each player start checks every script method.
        const std::string_view message = messageText;
        if (name.size() + 2 < message.size() || message.size() + 2 < name.size())
            continue;
        if (EqualIgnoringCase(name, message) || IsNeighbourSwap(name, message))
            return std::string(message);
        const int32_t distance = EditDistanceUpTo(name, message, 2);
        const bool oneLetter = distance == 1 && message.size() >= 5 &&
                               (name.size() < message.size() || IsDoubledLetter(name, message));
        const bool longName = distance <= 2 && message.size() >= 10;
        if (oneLetter || longName)
            return std::string(message);
    }
    return std::string();
}

void CheckClassLayout(Class* klass)
{
    for (const ByteRange& range : FindUncoveredBytes(klass)) {
        AddClassProblem("Script class " + ClassDisplayName(klass) + ": bytes " + std::to_string(range.first) + " to " +
                            std::to_string(range.last) +
                            " are no registered field. The collector, the serializer and the liveness walk do not see "
                            "a member there; register it as a field, or keep script references only in fields, "
                            "script arrays and script collections.",
                        true);
    }
}

namespace {

// Guarded by the class registry's lock, which every description runs under.
int32_t gDescriptionDepth = 0;
std::vector<Class*>& PendingLayoutChecks()
{
    static std::vector<Class*> pending;
    return pending;
}

} // namespace

void BeginClassDescription()
{
    ++gDescriptionDepth;
}

void QueueClassLayoutCheck(Class* klass)
{
    if (gDescriptionDepth > 0)
        PendingLayoutChecks().push_back(klass);
    else
        CheckClassLayout(klass);
}

void EndClassDescription()
{
    if (--gDescriptionDepth > 0)
        return;
    std::vector<Class*> pending;
    pending.swap(PendingLayoutChecks());
    for (Class* klass : pending)
        CheckClassLayout(klass);
}

void CheckMessageMethods(Class* klass, std::span<const char* const> messageNames)
{
    if (messageNames.empty())
        return;
    for (const Method* method : klass->methods) {
        const std::string message = MisspeltMessageName(method->name, messageNames);
        if (!message.empty())
            AddClassProblem("Script class " + ClassDisplayName(klass) + ": method '" + method->name +
                                "' is no message the engine sends, so it is never called; did you mean '" + message +
                                "'?",
                            false);
    }
}

void AddClassProblem(const std::string& message, bool stopsStart)
{
    if (IsRuntimeStarted()) {
        ReportMessage(message.c_str());
        return;
    }
    ClassProblems& problems = Problems();
    std::lock_guard<std::mutex> lock(problems.mutex);
    problems.messages.push_back(message);
    problems.stopsStart = problems.stopsStart || stopsStart;
}

bool ReportClassProblems()
{
    ClassProblems& problems = Problems();
    std::vector<std::string> messages;
    bool stopsStart;
    {
        std::lock_guard<std::mutex> lock(problems.mutex);
        messages.swap(problems.messages);
        stopsStart = problems.stopsStart;
        problems.stopsStart = false;
    }
    for (const std::string& message : messages)
        ReportMessage(message.c_str());
    return !stopsStart;
}

} // namespace ravlex
