// DataSpriteAnimation: animation libraries from clips of named sprites.
#include "tools/DataSpriteAnimation.h"

#include "tools/DataTool.h"

#include "core/FormatString.h"
#include "serialize/JSONValue.h"

#include <cstdint>
#include <iterator>
#include <vector>

// A named namespace: the tool compiles its files together, and other forms have helpers of these names.
namespace data_sprite_animation
{
constexpr const char* kMember = "spriteAnimation";
// A clip's play modes by their stored values.
constexpr const char* kPlayModes[] = {"Repeat",       "RepeatTail",        "PlayOnce",      "BackAndForth",
                                      "RandomStill", "RandomStartRepeat", "FirstFrameOnly"};

const JSONValue* ObjectWithID(const JSONValue& objects, const std::string& id)
{
    for (size_t i = 0; i < objects.Size(); ++i)
        if (const JSONValue* own = objects[i].IsObject() ? objects[i].Find("id") : nullptr;
            own != nullptr && own->IsString() && own->GetText() == id)
            return &objects[i];
    return nullptr;
}

// The sprite names of a collection object, in record order; false when the object holds no sprite records.
bool SpriteNames(const JSONValue& objects, const std::string& id, std::vector<std::string>& outNames)
{
    const JSONValue* object = ObjectWithID(objects, id);
    const JSONValue* fields = object != nullptr ? object->Find("fields") : nullptr;
    const JSONValue* records = fields != nullptr && fields->IsObject() ? fields->Find("spriteRecords") : nullptr;
    if (records == nullptr || !records->IsArray())
        return false;
    outNames.clear();
    for (size_t r = 0; r < records->Size(); ++r)
    {
        const JSONValue* name = (*records)[r].IsObject() ? (*records)[r].Find("name") : nullptr;
        outNames.push_back(name != nullptr && name->IsString() ? name->GetText() : std::string());
    }
    return true;
}

JSONValue Number(double value)
{
    return JSONValue::MakeFloat(float(value));
}

bool Text(const JSONValue& owner, const char* key, std::string& out)
{
    const JSONValue* value = owner.Find(key);
    if (value == nullptr || !value->IsString())
        return false;
    out = value->GetText();
    return true;
}

bool Frame(const JSONValue& objects, const JSONValue& described, const std::string& where, JSONValue& outFrame,
           std::string& outError)
{
    std::string collection, sprite;
    if (!described.IsObject() || !Text(described, "collection", collection) || !Text(described, "sprite", sprite))
    {
        outError = where + ": a frame needs a \"collection\" id and a \"sprite\" name";
        return false;
    }
    std::vector<std::string> names;
    if (!SpriteNames(objects, collection, names))
    {
        outError = FormatString("%s: there is no sprite collection \"%s\" in the description", where.c_str(),
                                collection.c_str());
        return false;
    }
    int64_t index = -1;
    for (size_t n = 0; n < names.size() && index < 0; ++n)
        if (names[n] == sprite)
            index = int64_t(n);
    if (index < 0)
    {
        outError = FormatString("%s: the collection \"%s\" has no sprite \"%s\"", where.c_str(), collection.c_str(),
                                sprite.c_str());
        return false;
    }
    outFrame = JSONValue::MakeObject();
    outFrame.Set("frameCollection", JSONValue::MakeString("@" + collection));
    outFrame.Set("frameSpriteIndex", JSONValue::MakeInteger(index));
    const JSONValue* event = described.Find("event");
    std::string eventText;
    int64_t eventInteger = 0;
    double eventNumber = 0;
    if (event != nullptr)
    {
        const JSONValue* integer = event->IsObject() ? event->Find("integer") : nullptr;
        const JSONValue* number = event->IsObject() ? event->Find("number") : nullptr;
        const bool textOK = !event->IsObject() || event->Find("text") == nullptr || Text(*event, "text", eventText);
        if (!event->IsObject() || !textOK || (integer != nullptr && !integer->GetInteger(eventInteger)) ||
            (number != nullptr && !number->GetDouble(eventNumber)))
        {
            outError = where + ": an \"event\" is an object of a \"text\", an \"integer\" and a \"number\"";
            return false;
        }
    }
    outFrame.Set("raisesEvent", JSONValue::MakeBool(event != nullptr));
    outFrame.Set("eventText", JSONValue::MakeString(eventText));
    outFrame.Set("eventInteger", JSONValue::MakeInteger(eventInteger));
    outFrame.Set("eventNumber", Number(eventNumber));
    return true;
}

bool Clip(const JSONValue& objects, const JSONValue& described, const std::string& where, JSONValue& outClip,
          std::string& outError)
{
    std::string name;
    const JSONValue* frames = described.IsObject() ? described.Find("frames") : nullptr;
    if (!described.IsObject() || !Text(described, "name", name) || frames == nullptr || !frames->IsArray())
    {
        outError = where + ": a clip needs a \"name\" and a \"frames\" list";
        return false;
    }
    const std::string clipWhere = FormatString("%s \"%s\"", where.c_str(), name.c_str());
    double fps = 30;
    int64_t loopFrom = 0;
    int64_t mode = 0;
    if (const JSONValue* value = described.Find("fps"); value != nullptr && !value->GetDouble(fps))
    {
        outError = clipWhere + ": \"fps\" is a number";
        return false;
    }
    if (const JSONValue* value = described.Find("loopFromFrame"); value != nullptr && !value->GetInteger(loopFrom))
    {
        outError = clipWhere + ": \"loopFromFrame\" is an integer";
        return false;
    }
    if (const JSONValue* value = described.Find("mode"); value != nullptr)
    {
        mode = -1;
        for (size_t m = 0; m < std::size(kPlayModes) && value->IsString(); ++m)
            if (value->GetText() == kPlayModes[m])
                mode = int64_t(m);
        if (mode < 0)
        {
            outError = FormatString("%s: the play mode \"%s\" is unknown", clipWhere.c_str(),
                                    value->IsString() ? value->GetText().c_str() : "(not a name)");
            return false;
        }
    }
    JSONValue frameList = JSONValue::MakeArray();
    for (size_t f = 0; f < frames->Size(); ++f)
    {
        JSONValue frame;
        if (!Frame(objects, (*frames)[f], FormatString("%s frames[%zu]", clipWhere.c_str(), f), frame, outError))
            return false;
        frameList.Append(frame);
    }
    outClip = JSONValue::MakeObject();
    outClip.Set("clipName", JSONValue::MakeString(name));
    outClip.Set("frameList", frameList);
    outClip.Set("framesPerSecond", Number(fps));
    outClip.Set("loopFromFrame", JSONValue::MakeInteger(loopFrom));
    outClip.Set("playMode", JSONValue::MakeInteger(mode));
    return true;
}
} // namespace data_sprite_animation

bool TakeDescribedSpriteAnimations(JSONValue& document, std::string& outError)
{
    return TakeToolMembers(
        document, data_sprite_animation::kMember, "MonoBehaviour",
        [&](size_t i, const JSONValue&, const JSONValue& member, std::string& error) {
            const std::string where = FormatString("objects[%zu]: \"%s\"", i, data_sprite_animation::kMember);
            JSONValue& objects = document[size_t(document.FindIndex("objects"))];
            const JSONValue* clips = member.IsObject() ? member.Find("clips") : nullptr;
            if (clips == nullptr || !clips->IsArray())
            {
                error = where + ": a library needs a \"clips\" list";
                return false;
            }
            JSONValue clipList = JSONValue::MakeArray();
            for (size_t c = 0; c < clips->Size(); ++c)
            {
                JSONValue clip;
                if (!data_sprite_animation::Clip(objects, (*clips)[c], FormatString("%s clips[%zu]", where.c_str(), c), clip, error))
                    return false;
                clipList.Append(clip);
            }
            JSONValue& object = objects[i];
            const int64_t fieldsAt = object.FindIndex("fields");
            JSONValue fields = fieldsAt >= 0 && object[size_t(fieldsAt)].IsObject() ? object[size_t(fieldsAt)]
                                                                                    : JSONValue::MakeObject();
            fields.Set("clipList", clipList);
            object.Set("fields", fields);
            return true;
        },
        outError);
}
