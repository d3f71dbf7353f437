// DataSpriteAnimation: animation libraries from clips of named sprites.
#include "tools/DataSpriteAnimation.h"

#include "tools/DataScripts.h"
#include "tools/DataTool.h"

#include "core/FormatString.h"
#include "serialize/JSONValue.h"

#include <cstdint>
#include <iterator>
#include <vector>

// A named namespace: the tool compiles its files together, and other forms have helpers of these names.
namespace data_sprite_animation
{
// Turns the "spriteAnimation" members of a description into the stored clip lists of animation
// libraries. Control runs from TakeDescribedSpriteAnimations down through Clip and Frame to
// Collection, which finds the named collection and lists its sprite names; Frame then replaces a
// sprite name with its position in that list. Names are read from "spriteRecords", so a collection
// of the same description that is built from images must have its records written before this
// runs. Errors gain their place on the way down: object, clip, then frame. An object is changed
// only when its whole library has been built.
constexpr const char* kMember = "spriteAnimation";
// A clip's play modes by their stored values.
constexpr const char* kPlayModes[] = {"Repeat",       "RepeatTail",        "PlayOnce",      "BackAndForth",
                                      "RandomStill", "RandomStartRepeat", "FirstFrameOnly"};

// Searches from the front, so the first of two objects with the same id wins. Entries that are not
// objects or have no text id are passed over. The pointer leads into the given list and holds only
// as long as that list is not changed.
const JSONValue* ObjectWithID(const JSONValue& objects, const std::string& id)
{
    for (size_t i = 0; i < objects.Size(); ++i)
        if (const JSONValue* own = objects[i].IsObject() ? objects[i].Find("id") : nullptr;
            own != nullptr && own->IsString() && own->GetText() == id)
            return &objects[i];
    return nullptr;
}

// The sprite names of a collection's fields, in record order; false when they hold no sprite records.
bool SpriteNames(const JSONValue* fields, std::vector<std::string>& outNames)
{
    // Null fields are allowed, so callers can pass the result of a failed lookup straight in. On a
    // false return outNames is untouched, because it is cleared only after this test.
    const JSONValue* records = fields != nullptr && fields->IsObject() ? fields->Find("spriteRecords") : nullptr;
    if (records == nullptr || !records->IsArray())
        return false;
    outNames.clear();
    for (size_t r = 0; r < records->Size(); ++r)
    {
        const JSONValue* name = (*records)[r].IsObject() ? (*records)[r].Find("name") : nullptr;
        // A record without a text name still adds an empty entry, so that positions in the list
        // stay equal to record indices: with records "a", nameless and "c", the name "c" is at 2.
        outNames.push_back(name != nullptr && name->IsString() ? name->GetText() : std::string());
    }
    return true;
}

// A stub collection's sprite names: those of the variant its first key's holder holds. Every variant is built from
// the stub's one form, so they share the names and their order, and a frame that stores the stub shows the current
// platform's variant at run time.
bool StubSpriteNames(const JSONValue& objects, const JSONValue* fields, std::vector<std::string>& outNames)
{
    const JSONValue* stub = fields != nullptr && fields->IsObject() ? fields->Find("hasPlatformVariants") : nullptr;
    // The keys are looked at only when "hasPlatformVariants" is the boolean true; another type or
    // false leaves keys null, and the collection is then no stub.
    const JSONValue* keys = stub != nullptr && stub->IsBool() && stub->GetBool() ? fields->Find("platformAssetKeys")
                                                                                 : nullptr;
    if (keys == nullptr || !keys->IsArray() || keys->Size() == 0 || !(*keys)[0].IsString())
        return false;
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const JSONValue* holder = objects[i].IsObject() ? objects[i].Find("fields") : nullptr;
        const JSONValue* name = holder != nullptr && holder->IsObject() ? holder->Find("m_Name") : nullptr;
        // A name that was found implies that holder is an object, so holder can be used here
        // without another test.
        const JSONValue* held = name != nullptr ? holder->Find("heldObject") : nullptr;
        // A holder must carry the first key as its "m_Name" and refer to its variant as "@" plus
        // at least one character. Anything else is skipped, and the search goes on.
        if (held == nullptr || !name->IsString() || name->GetText() != (*keys)[0].GetText() || !held->IsString() ||
            held->GetText().size() < 2 || held->GetText()[0] != '@')
            continue;
        // The "@" is cut off to get the id: "@hd" looks for the object "hd". The first matching
        // holder decides; if its variant is missing or has no records, the result is false and
        // later holders are not tried.
        const JSONValue* variant = ObjectWithID(objects, held->GetText().substr(1));
        return SpriteNames(variant != nullptr ? variant->Find("fields") : nullptr, outNames);
    }
    return false;
}

JSONValue Number(double value)
{
    // Narrows to float, so a value such as 0.1 is kept as the nearest float rather than as the
    // double that was read.
    return JSONValue::MakeFloat(float(value));
}

// False for a missing member as well as for one that is not a text; out keeps its earlier value in
// both cases, which is how an absent default survives.
bool Text(const JSONValue& owner, const char* key, std::string& out)
{
    const JSONValue* value = owner.Find(key);
    if (value == nullptr || !value->IsString())
        return false;
    out = value->GetText();
    return true;
}

// What a frame's "collection" names: an object of the description by its id, or {"file": N, "pathID": P}, an
// object of the description's external file N (from 1) beside the output. Its sprite names, the reference the
// frame stores and the collection as an error names it; false with the reason.
bool Collection(const JSONValue& document, const JSONValue& described, DataScripts& scripts,
                const std::string& where, std::vector<std::string>& outNames, JSONValue& outReference,
                std::string& outNamed, std::string& outError)
{
    // Used without a null test below: Frame calls this only after it has found the "collection"
    // member.
    const JSONValue* collection = described.Find("collection");
    if (collection->IsString())
    {
        const JSONValue& objects = document[size_t(document.FindIndex("objects"))];
        const JSONValue* object = ObjectWithID(objects, collection->GetText());
        // Set before the lookup, since both the error below and Frame's message about a missing
        // sprite use this form of the name.
        outNamed = FormatString("\"%s\"", collection->GetText().c_str());
        outReference = JSONValue::MakeString("@" + collection->GetText());
        const JSONValue* fields = object != nullptr ? object->Find("fields") : nullptr;
        // The object's own records come first. Only when it has none is it tried as a stub, and
        // the frame still stores the reference to the stub, not to the variant whose names were
        // read.
        if (SpriteNames(fields, outNames) || StubSpriteNames(objects, fields, outNames))
            return true;
        outError = FormatString("%s: there is no sprite collection %s in the description", where.c_str(),
                                outNamed.c_str());
        return false;
    }
    const JSONValue* file = collection->IsObject() ? collection->Find("file") : nullptr;
    const JSONValue* path = collection->IsObject() ? collection->Find("pathID") : nullptr;
    int64_t fileIndex = 0, pathID = 0;
    // FindIndex gives a negative value when the document has no externals; the pointer is then
    // null and the check below refuses the reference.
    const int64_t externalsAt = document.FindIndex("externals");
    const JSONValue* externals = externalsAt >= 0 ? &document[size_t(externalsAt)] : nullptr;
    std::string pathName;
    // The order matters: null tests come before the reads, and the range test comes before the
    // list is indexed. File numbers start at 1, so with two externals 1 and 2 are elements 0 and
    // 1, while 0 and 3 are refused. The pathID only has to be an integer here; whether such an
    // object exists is settled by the read below.
    if (file == nullptr || path == nullptr || !file->GetInteger(fileIndex) || !path->GetInteger(pathID) ||
        fileIndex < 1 || externals == nullptr || !externals->IsArray() || size_t(fileIndex) > externals->Size() ||
        !Text((*externals)[size_t(fileIndex - 1)], "path", pathName))
    {
        outError = where + ": a frame's \"collection\" is the id of a collection of the description or "
                           "{\"file\": N, \"pathID\": P} naming an object of its external N (from 1)";
        return false;
    }
    outNamed = FormatString("\"%s\" path ID %lld", pathName.c_str(), static_cast<long long>(pathID));
    JSONValue fields;
    std::string reason;
    if (!scripts.ReadObjectOfOtherFile(pathName, pathID, fields, reason))
    {
        outError = FormatString("%s: the collection %s cannot be read: %s", where.c_str(), outNamed.c_str(),
                                reason.c_str());
        return false;
    }
    // Only the object's own records count here. A stub is not followed in another file, unlike one
    // in the description itself.
    if (!SpriteNames(&fields, outNames))
    {
        outError = FormatString("%s: %s is no sprite collection", where.c_str(), outNamed.c_str());
        return false;
    }
    // The reference keeps the file number as it was written, counted from 1, not the list index
    // used above.
    outReference = JSONValue::MakeObject();
    outReference.Set("file", JSONValue::MakeInteger(fileIndex));
    outReference.Set("pathID", JSONValue::MakeInteger(pathID));
    return true;
}

// Builds one stored frame: the collection reference, the sprite's index, and the event fields.
// outFrame is assigned only after the sprite has been found, but an event error can still leave it
// partly filled, so it must not be used after a false return.
bool Frame(const JSONValue& document, DataScripts& scripts, const JSONValue& described, const std::string& where,
           JSONValue& outFrame, std::string& outError)
{
    std::string sprite;
    if (!described.IsObject() || described.Find("collection") == nullptr || !Text(described, "sprite", sprite))
    {
        outError = where + ": a frame needs a \"collection\" and a \"sprite\" name";
        return false;
    }
    std::vector<std::string> names;
    JSONValue reference;
    std::string collection;
    if (!Collection(document, described, scripts, where, names, reference, collection, outError))
        return false;
    int64_t index = -1;
    // Stops at the first equal name. With the names "a", "b" and "b", the sprite "b" gets index 1.
    for (size_t n = 0; n < names.size() && index < 0; ++n)
        if (names[n] == sprite)
            index = int64_t(n);
    if (index < 0)
    {
        outError = FormatString("%s: the collection %s has no sprite \"%s\"", where.c_str(), collection.c_str(),
                                sprite.c_str());
        return false;
    }
    outFrame = JSONValue::MakeObject();
    outFrame.Set("frameCollection", reference);
    outFrame.Set("frameSpriteIndex", JSONValue::MakeInteger(index));
    const JSONValue* event = described.Find("event");
    std::string eventText;
    int64_t eventInteger = 0;
    double eventNumber = 0;
    if (event != nullptr)
    {
        const JSONValue* integer = event->IsObject() ? event->Find("integer") : nullptr;
        const JSONValue* number = event->IsObject() ? event->Find("number") : nullptr;
        // A missing "text" is fine and leaves eventText empty; one that is present must be a text.
        // Integer and number follow the same rule below.
        const bool textOK = !event->IsObject() || event->Find("text") == nullptr || Text(*event, "text", eventText);
        if (!event->IsObject() || !textOK || (integer != nullptr && !integer->GetInteger(eventInteger)) ||
            (number != nullptr && !number->GetDouble(eventNumber)))
        {
            outError = where + ": an \"event\" is an object of a \"text\", an \"integer\" and a \"number\"";
            return false;
        }
    }
    // The presence of the member alone decides. An empty "event" object raises an event with an
    // empty text, 0 and 0, and a frame without one still stores the same four fields with false in
    // the first.
    outFrame.Set("raisesEvent", JSONValue::MakeBool(event != nullptr));
    outFrame.Set("eventText", JSONValue::MakeString(eventText));
    outFrame.Set("eventInteger", JSONValue::MakeInteger(eventInteger));
    outFrame.Set("eventNumber", Number(eventNumber));
    return true;
}

// Builds one stored clip. The settings are checked before the frames, so a wrong setting is
// reported before a collection of another file is read for this clip.
bool Clip(const JSONValue& document, DataScripts& scripts, const JSONValue& described, const std::string& where,
          JSONValue& outClip, std::string& outError)
{
    std::string name;
    const JSONValue* frames = described.IsObject() ? described.Find("frames") : nullptr;
    if (!described.IsObject() || !Text(described, "name", name) || frames == nullptr || !frames->IsArray())
    {
        outError = where + ": a clip needs a \"name\" and a \"frames\" list";
        return false;
    }
    const std::string clipWhere = FormatString("%s \"%s\"", where.c_str(), name.c_str());
    // These defaults stay when a member is absent: 30 frames per second, a loop from frame 0, and
    // mode 0, which is "Repeat".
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
        // The default is replaced by -1 so that an unknown name cannot pass as "Repeat".
        // "PlayOnce" gives 2. A value that is not a text skips the loop, keeps -1 and ends in the
        // same error.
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
        // A new value for each frame, so nothing is carried over from the one before. Append then
        // adds it in the order in which the frames are listed.
        JSONValue frame;
        if (!Frame(document, scripts, (*frames)[f], FormatString("%s frames[%zu]", clipWhere.c_str(), f), frame,
                   outError))
            return false;
        frameList.Append(frame);
    }
    // Reached only when every frame was built; an earlier failure leaves outClip as the caller
    // passed it.
    outClip = JSONValue::MakeObject();
    outClip.Set("clipName", JSONValue::MakeString(name));
    outClip.Set("frameList", frameList);
    outClip.Set("framesPerSecond", Number(fps));
    outClip.Set("loopFromFrame", JSONValue::MakeInteger(loopFrom));
    outClip.Set("playMode", JSONValue::MakeInteger(mode));
    return true;
}
} // namespace data_sprite_animation

bool TakeDescribedSpriteAnimations(JSONValue& document, DataScripts& scripts, std::string& outError)
{
    return TakeToolMembers(
        document, data_sprite_animation::kMember, "MonoBehaviour",
        [&](size_t i, const JSONValue&, const JSONValue& member, std::string& error) {
            const std::string where = FormatString("objects[%zu]: \"%s\"", i, data_sprite_animation::kMember);
            // The callback gets its object as const, so the object to change is reached through
            // the document again, with the same index.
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
                if (!data_sprite_animation::Clip(document, scripts, (*clips)[c],
                                                 FormatString("%s clips[%zu]", where.c_str(), c), clip, error))
                    return false;
                clipList.Append(clip);
            }
            JSONValue& object = objects[i];
            const int64_t fieldsAt = object.FindIndex("fields");
            // Works on a copy of the existing fields, so the library's other fields are kept and
            // only "clipList" is replaced. A missing "fields", or one that is not an object,
            // becomes a new empty object.
            JSONValue fields = fieldsAt >= 0 && object[size_t(fieldsAt)].IsObject() ? object[size_t(fieldsAt)]
                                                                                    : JSONValue::MakeObject();
            fields.Set("clipList", clipList);
            // Written back after all clips have succeeded, so a failing library does not leave a
            // half-built list in its object.
            object.Set("fields", fields);
            return true;
        },
        outError);
}

const JSONValue* DescribedObjectWithID(const JSONValue& objects, const std::string& id)
{
    return data_sprite_animation::ObjectWithID(objects, id);
}

bool DescribedSpriteNames(const JSONValue& objects, const std::string& id, std::vector<std::string>& outNames)
{
    // Reads the object's own records only: for a stub collection the result is false, though
    // Collection above would follow it to a variant. An unknown id gives null fields and so false
    // as well.
    const JSONValue* object = data_sprite_animation::ObjectWithID(objects, id);
    return data_sprite_animation::SpriteNames(object != nullptr ? object->Find("fields") : nullptr, outNames);
}
