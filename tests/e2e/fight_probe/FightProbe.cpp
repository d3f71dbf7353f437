// FightProbe: the plan's steps and readings over the fight scene, by names and registered members only.
#include "tests/e2e/fight_probe/FightProbe.h"

#include "game/fight/AttackScript.h"
#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/PhaseScript.h"
#include "game/names/NameRegistry.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteRecord.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Color.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <cstring>
#include <sstream>

namespace e2e_scripts {

namespace {

namespace names = game::names;

// The text is read through c_str(), so it ends at the first zero byte.
ravlex::String* ProbeText(const std::string& utf8)
{
    return ravlex::StringNew(utf8.c_str());
}

// "R" is the .NET round-trip format: the text parses back to the same value, so readings can be
// compared exactly. The float overload keeps a float from being widened first: 0.1f prints as 0.1,
// while the same value taken as a double would print as 0.10000000149011612.
std::string ProbeNumber(float value)
{
    return ravlex::StringToUtf8(ravlex::SingleToString(value, ravlex::StringNew("R")));
}

std::string ProbeNumber(double value)
{
    return ravlex::StringToUtf8(ravlex::DoubleToString(value, ravlex::StringNew("R")));
}

// Writes the same lower-case "true" that Bind looks for, so a flag read from one run can be given
// back as a step's value.
std::string ProbeFlag(bool value)
{
    return value ? "true" : "false";
}

std::string Vector(TavixEngine::Vector3 v)
{
    return ProbeNumber(v.x) + " " + ProbeNumber(v.y) + " " + ProbeNumber(v.z);
}

// All of the probe's output leaves through here, and the fixed prefix is what picks its lines out
// of the rest of the log.
void ProbeLog(const std::string& line)
{
    TavixEngine::Debug::Log(ProbeText("FightProbe: " + line));
}

// Splits on any run of whitespace, so a blank line gives no words and one word cannot hold a
// space. The steps and readings take an object's name or a value as a single word, so a name with
// a space in it cannot be given in the plan.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The count may run past the end; the copy stops at the last word. For the words "at 5 move Boss 0
// 1 0", from 2 and count 5 give "move Boss 0 1 0", the part of a step that Act echoes in its log
// line.
std::string Joined(const std::vector<std::string>& words, size_t from, size_t count)
{
    std::string out;
    for (size_t i = from; i < from + count && i < words.size(); ++i)
        out += (i > from ? " " : "") + words[i];
    return out;
}

// Three numbers of the plan's line from the word at the index on, as a point.
TavixEngine::Vector3 PlanPoint(const std::vector<std::string>& words, size_t from)
{
    // The bounds are the caller's duty: three words must exist from the index on. Act's move asks
    // for 7 words before it reads from index 4, and its cloning helper asks for pointAt + 3.
    return TavixEngine::Vector3{ravlex::SingleParse(ProbeText(words[from])),
                                ravlex::SingleParse(ProbeText(words[from + 1])),
                                ravlex::SingleParse(ProbeText(words[from + 2]))};
}

// Works for components as well as objects: the searches below rely on a transform answering with
// the name of the object it sits on.
std::string NameOf(TavixEngine::Object* object)
{
    return ravlex::StringToUtf8(object->get_name());
}

// The object of the name anywhere in the loaded scenes, below inactive parents too: depth first from each root, in
// the engine's order of the roots.
TavixEngine::GameObject* FindBelow(TavixEngine::Transform* transform, const std::string& name)
{
    // The transform itself is tested before its children, so a parent wins over a descendant of
    // the same name.
    if (NameOf(transform) == name)
        return game::AsClass<TavixEngine::GameObject>(transform->GetGameObject());
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        if (TavixEngine::GameObject* found = FindBelow(transform->GetChild(i), name))
            return found;
    }
    return nullptr;
}

// Only the first part of the path is searched for across the scenes; what follows the first slash
// is resolved from that object by Transform::Find. "Canvas/Panel/Label" looks up "Canvas", then
// "Panel/Label" below it. Without a slash, find gives npos and the head is the whole path. The
// answer is null when either part is not found.
TavixEngine::GameObject* FindObject(const std::string& path)
{
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    TavixEngine::GameObject* found = TavixEngine::GameObject::Find(ProbeText(head));
    // The engine's own search goes first, and the slower walk over the hierarchy runs only when
    // that search finds nothing.
    if (found == nullptr)
    {
        auto* transforms = static_cast<ravlex::ArrayOf<TavixEngine::Transform*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::Transform>()));
        for (int32_t i = 0; found == nullptr && transforms != nullptr && i < transforms->Length(); ++i)
        {
            TavixEngine::Transform* transform = (*transforms)[i];
            // Walking from the parentless transforms alone visits each hierarchy once. Starting
            // from every transform would search the same subtrees again and could change which of
            // several objects with one name is found first.
            if (transform->GetParent() == nullptr)
                found = FindBelow(transform, head);
        }
    }
    // Covers both a head that was not found (null goes back) and a plain name with no path below
    // it.
    if (found == nullptr || slash == std::string::npos)
        return found;
    auto* transform = game::AsClass<TavixEngine::Transform>(found->get_transform());
    TavixEngine::Transform* child = transform->Find(ProbeText(path.substr(slash + 1)));
    return child != nullptr ? game::AsClass<TavixEngine::GameObject>(child->GetGameObject()) : nullptr;
}

// Asking for the base Component type brings back components of every derived class, scripts and
// engine parts alike.
ravlex::ArrayOf<TavixEngine::Component*>* ComponentsOf(TavixEngine::GameObject* object)
{
    return static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        object->GetComponentsOfType(game::TypeOf<TavixEngine::Component>()));
}

// The first component of the object whose class, or a base of it, has the name (bare or with its namespace).
TavixEngine::Component* ComponentNamed(TavixEngine::GameObject* object, const std::string& className)
{
    auto* components = ComponentsOf(object);
    for (int32_t i = 0; i < components->Length(); ++i)
    {
        TavixEngine::Component* component = (*components)[i];
        // The order of the components decides, not the closeness of the match. A base name such as
        // "MonoBehaviour" therefore gives the first script on the object, so a plan that means one
        // particular script has to name its own class.
        for (const ravlex::Class* klass = component->GetClass(); klass != nullptr; klass = klass->parent)
        {
            if (klass->name == className || klass->FullName() == className)
                return component;
        }
    }
    return nullptr;
}

// Null when the object has no component of the type; the readings below turn that into a text such
// as "no sprite".
template <class C>
C* ComponentOf(TavixEngine::GameObject* object)
{
    return game::AsClass<C>(object->GetComponent(game::TypeOf<C>()));
}

} // namespace

// The boss's tables the opponent's profile rewrites, item by item and ';' between items: a list of texts; attack
// levels as "energy groupPause"; attack groups as "id index count prompted randomOrder" and their steps as
// "kind.param.move" joined by '+'; phase patterns as their step names and their parameters. Empty for other
// objects.
std::string RecordListReading(ravlex::Object* object)
{
    std::string items = "[";
    // The separator goes before each item except the one at index 0, so the line never ends in a
    // stray ';'.
    auto joined = [&items](int32_t i, const std::string& item) { items += (i ? ";" : "") + item; };
    auto texts = [](ravlex::List<ravlex::String*>* list) {
        std::string line;
        for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)  // raw null test: a record's list
            line += (i ? "," : "") + (list->get_Item(i) != nullptr ? ravlex::StringToUtf8(list->get_Item(i)) : "null");
        return line;
    };
    // The class is compared by identity, so each branch takes exactly one list type, and the cast
    // after it rests on that test.
    if (object->GetClass() == ravlex::ClassOf<ravlex::List<ravlex::String*>>())
        return "[" + texts(static_cast<ravlex::List<ravlex::String*>*>(object)) + "]";
    if (object->GetClass() == ravlex::ClassOf<ravlex::List<game::AttackLevel>>())
    {
        auto* list = static_cast<ravlex::List<game::AttackLevel>*>(object);
        for (int32_t i = 0; i < list->Count(); ++i)
            joined(i, ProbeNumber(list->get_Item(i).energy) + " " + ProbeNumber(list->get_Item(i).groupPause));
        return items + "]";
    }
    if (object->GetClass() == ravlex::ClassOf<ravlex::List<game::AttackGroup>>())
    {
        auto* list = static_cast<ravlex::List<game::AttackGroup>*>(object);
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            const game::AttackGroup& group = list->get_Item(i);
            // A group with id 3, index 0, count 2, prompted, in fixed order, with the steps (1, 0,
            // 4) and (2, 5, 1), reads "3 0 2 true false 1.0.4+2.5.1". A group whose step list is
            // null ends after the flags.
            std::string item = std::to_string(group.id) + " " + std::to_string(group.index) + " " +
                               std::to_string(group.count) + " " + ProbeFlag(group.prompted) + " " +
                               ProbeFlag(group.randomOrder) + " ";
            for (int32_t k = 0; group.steps != nullptr && k < group.steps->Count(); ++k)  // raw null test: a record
            {
                const game::AttackStep& step = group.steps->get_Item(k);
                item += (k ? "+" : "") + std::to_string(step.kind) + "." + std::to_string(step.param) + "." +
                        std::to_string(step.move);
            }
            joined(i, item);
        }
        return items + "]";
    }
    if (object->GetClass() == ravlex::ClassOf<ravlex::List<game::PhasePattern>>())
    {
        auto* list = static_cast<ravlex::List<game::PhasePattern>*>(object);
        // The names come first, then a space, then the parameters, each joined by ','. A null list
        // gives no text on its side of the space.
        for (int32_t i = 0; i < list->Count(); ++i)
            joined(i, texts(list->get_Item(i).phaseNames) + " " + texts(list->get_Item(i).phaseParams));
        return items + "]";
    }
    // The empty text means "not one of these lists". An empty list still answers "[]", which lets
    // FormattedValue tell an empty table from another kind of object.
    return "";
}

// The address is that of the value's storage: the value's own bytes for a value type, the slot
// holding the pointer for a reference type. Primitives are settled by type code, structs and enums
// by their declared class, and references by the class of the object actually held.
std::string FormattedValue(const ravlex::Type* type, const void* address)
{
    using ravlex::TypeCode;
    switch (type->code)
    {
    case TypeCode::Boolean:
        return ProbeFlag(*static_cast<const bool*>(address));
    case TypeCode::I4:
        return std::to_string(*static_cast<const int32_t*>(address));
    case TypeCode::I8:
        return std::to_string(*static_cast<const int64_t*>(address));
    case TypeCode::R4:
        return ProbeNumber(*static_cast<const float*>(address));
    case TypeCode::R8:
        return ProbeNumber(*static_cast<const double*>(address));
    default:
        break;
    }
    const ravlex::Class* klass = type->klass;
    // Value types must be dealt with before the slot is read as an object pointer further down; a
    // struct's bytes taken for a pointer would lead to an arbitrary address.
    if (klass != nullptr && klass->valueType)
    {
        // Enums are written as their number, the form in which Bind takes them from the plan.
        if (klass->enumType)
            return std::to_string(*static_cast<const int32_t*>(address));
        if (klass == ravlex::ClassOf<TavixEngine::Vector3>())
            return Vector(*static_cast<const TavixEngine::Vector3*>(address));
        if (klass == ravlex::ClassOf<TavixEngine::Vector2>())
        {
            const auto* v = static_cast<const TavixEngine::Vector2*>(address);
            return ProbeNumber(v->x) + " " + ProbeNumber(v->y);
        }
        if (klass == ravlex::ClassOf<TavixEngine::Color>())
        {
            const auto* c = static_cast<const TavixEngine::Color*>(address);
            return ProbeNumber(c->r) + " " + ProbeNumber(c->g) + " " + ProbeNumber(c->b) + " " + ProbeNumber(c->a);
        }
        // Other structs show their type name only, not their contents.
        return klass->FullName();
    }
    // From here the object's own class decides, not the declared type: a field declared with a
    // base type still prints its text if it holds a String.
    ravlex::Object* object = *static_cast<ravlex::Object* const*>(address);
    if (object == nullptr)
        return "null";
    if (object->GetClass() == ravlex::ClassOf<ravlex::String>())
        return ravlex::StringToUtf8(static_cast<ravlex::String*>(object));
    // A list of whole numbers by its items, in one word: the carrier's and the flow's step lists.
    if (object->GetClass() == ravlex::ClassOf<ravlex::List<int32_t>>())
    {
        auto* list = static_cast<ravlex::List<int32_t>*>(object);
        std::string items = "[";
        for (int32_t i = 0; i < list->Count(); ++i)
            items += (i ? "," : "") + std::to_string(list->get_Item(i));
        return items + "]";
    }
    if (std::string records = RecordListReading(object); !records.empty())
        return records;
    // An engine object's script side can outlive the engine's side, so a non-null reference is
    // first asked whether it still exists; only then is its name read.
    if (auto* engineObject = game::AsClass<TavixEngine::Object>(object))
        return TavixEngine::Object::ExistsOperator(engineObject) ? NameOf(engineObject) : "destroyed";
    // Any other object is shown by its class name, which at least tells that the field is filled
    // and with what.
    return object->GetClass()->FullName();
}

namespace {

std::string Formatted(const ravlex::Type* type, const void* address)
{
    return FormattedValue(type, address);
}

// A boxed result as Formatted writes its value.
std::string FormattedResult(ravlex::Object* result, const ravlex::Type* type)
{
    // A reference result is already the object, so the address of the local pointer looks like a
    // field's slot to Formatted. A value type arrives boxed and has to be unboxed to reach its
    // bytes. Null takes the first path, since there is no box to open.
    if (result == nullptr || !type->klass->valueType)
        return Formatted(type, &result);
    return Formatted(type, ravlex::UnboxUnchecked(result));
}

// One argument's text as the parameter's type, kept where the argument vector points.
struct Argument {
    // Bind fills only the member that matches the type; the others keep these zero values. The
    // struct has to live as long as the pointer Bind returns, because for value types that pointer
    // leads into it.
    bool flag = false;
    int32_t whole = 0;
    int64_t wide = 0;
    float single = 0;
    double real = 0;
    ravlex::String* text = nullptr;
};

// For value types this returns the address of the parsed value inside the argument; for a string
// it returns the String itself, since references are passed as the pointer. A null answer has two
// meanings, a string given as "null" or a type with no text form here, so callers must look at the
// type to tell them apart.
void* Bind(Argument& argument, const ravlex::Type* type, const std::string& word)
{
    using ravlex::TypeCode;
    switch (type->code)
    {
    case TypeCode::Boolean:
        // Every word other than "true" counts as false, including "True" and "1".
        argument.flag = word == "true";
        return &argument.flag;
    case TypeCode::I4:
        argument.whole = ravlex::Int32Parse(ProbeText(word));
        return &argument.whole;
    case TypeCode::I8:
        argument.wide = ravlex::Int64Parse(ProbeText(word));
        return &argument.wide;
    case TypeCode::R4:
        argument.single = ravlex::SingleParse(ProbeText(word));
        return &argument.single;
    case TypeCode::R8:
        argument.real = ravlex::DoubleParse(ProbeText(word));
        return &argument.real;
    case TypeCode::String:
        // The word "null" stands for no string at all, so a string argument with that literal text
        // cannot be given.
        argument.text = word == "null" ? nullptr : ProbeText(word);
        return argument.text;
    default:
        break;
    }
    if (type->klass != nullptr && type->klass->enumType)
    {
        // The plan gives an enum by its number, not by the name of its value.
        argument.whole = ravlex::Int32Parse(ProbeText(word));
        return &argument.whole;
    }
    return nullptr;
}

// The instance field of the name on the object's class or a base of it; none when it has no such field.
const ravlex::Field* InstanceField(const ravlex::Class* klass, const std::string& name)
{
    // The search starts at the object's own class, so a field that hides a base's field of the
    // same name wins. Static fields are passed over because callers add the offset to an object's
    // address, where a static has no storage.
    for (; klass != nullptr; klass = klass->parent)
    {
        for (const ravlex::Field* field : klass->fields)
        {
            if (field->name == name && (field->flags & ravlex::FieldAttributes::Static) == 0)
                return field;
        }
    }
    return nullptr;
}

std::string ReadField(ravlex::Object* component, const std::string& name)
{
    // A dotted name reads a member of the object the reference fields before it lead to ("sequencer.stepIndex"); a
    // step that names no field may name a getter without arguments that answers an object
    // ("analytics.GetLastFightItem.number4").
    if (const size_t dot = name.find('.'); dot != std::string::npos)
    {
        // Each call uses up one step and recurses with the rest: "sequencer.stepIndex" finds the
        // object in the field "sequencer", then reads "stepIndex" on it. The class is looked up
        // anew at each level from the object found, so members of a derived class can be reached
        // too.
        const std::string step = name.substr(0, dot);
        const ravlex::Field* field = InstanceField(component->GetClass(), step);
        ravlex::Object* owner = nullptr;
        if (field != nullptr)
        {
            // A struct field holds its bytes in place, not a pointer, so there is no object to
            // step into.
            if (field->type->klass == nullptr || field->type->klass->valueType)
                return "no reference field " + step;
            owner = *reinterpret_cast<ravlex::Object* const*>(reinterpret_cast<const char*>(component) + field->offset);
        }
        else
        {
            // The filter and the count of 0 limit this to instance methods that can be called with
            // no arguments, since the plan has no way to give any in the middle of a path.
            const ravlex::Method* getter =
                ravlex::ClassFindMethod(component->GetClass(), step.c_str(), 0, ravlex::MethodFilter::RejectStatic);
            if (getter == nullptr || getter->returnType == nullptr || getter->returnType->klass == nullptr ||
                getter->returnType->klass->valueType)
                return "no reference field " + step;
            // An exception in the getter comes back through this pointer and ends up as the
            // reading's text, so the rest of the plan still runs.
            ravlex::Exception* raised = nullptr;
            owner = ravlex::RuntimeInvoke(getter, component, nullptr, &raised);
            if (raised != nullptr)
                return "raised " + raised->GetClass()->FullName();
        }
        // A null on the way is reported with the step that held it, which differs from "null", the
        // answer when the last member itself is empty.
        return owner != nullptr ? ReadField(owner, name.substr(dot + 1)) : "null at " + step;
    }
    // Fields are tried before methods, so a field wins over a method of the same name. Only when
    // there is no such field is an argumentless method called, and such a call may have effects of
    // its own on the game.
    if (const ravlex::Field* field = InstanceField(component->GetClass(), name))
        return Formatted(field->type, reinterpret_cast<const char*>(component) + field->offset);
    const ravlex::Method* getter =
        ravlex::ClassFindMethod(component->GetClass(), name.c_str(), 0, ravlex::MethodFilter::RejectStatic);
    if (getter == nullptr)
        return "no member";
    ravlex::Exception* raised = nullptr;
    ravlex::Object* result = ravlex::RuntimeInvoke(getter, component, nullptr, &raised);
    if (raised != nullptr)
        return "raised " + raised->GetClass()->FullName();
    return FormattedResult(result, getter->returnType);
}

// The field at the dotted path below the component ("sequencer.patternCount": a field of the object a reference
// field holds) set to the value's text as its type; answers "done" or why not.
std::string SetField(TavixEngine::Component* component, const std::string& path, const std::string& value)
{
    // Unlike ReadField, this walk follows fields alone and calls no getters, so a path that reads
    // well may still be refused here.
    ravlex::Object* owner = component;
    size_t from = 0;
    // For "sequencer.patternCount" the first dot is at 9, so the step is characters 0 to 8 and the
    // next search starts at 10. No further dot is found, and the text from 10 on names the field
    // to set. A path without a dot skips the loop and sets a field of the component itself.
    for (size_t dot; (dot = path.find('.', from)) != std::string::npos; from = dot + 1)
    {
        const ravlex::Field* field = InstanceField(owner->GetClass(), path.substr(from, dot - from));
        if (field == nullptr || field->type->klass == nullptr || field->type->klass->valueType)
            return "no reference field " + path.substr(from, dot - from);
        owner = *reinterpret_cast<ravlex::Object* const*>(reinterpret_cast<const char*>(owner) + field->offset);
        // The walk stops at an empty reference; there is no object behind it whose field could be
        // set.
        if (owner == nullptr)
            return "null at " + path.substr(from, dot - from);
    }
    const ravlex::Field* field = InstanceField(owner->GetClass(), path.substr(from));
    if (field == nullptr)
        return "no member";
    // "none" empties a reference field: a scene that lacks what the field would name.
    if (value == "none" && field->type->klass != nullptr && !field->type->klass->valueType)
    {
        *reinterpret_cast<ravlex::Object**>(reinterpret_cast<char*>(owner) + field->offset) = nullptr;
        return "done";
    }
    Argument argument;
    void* bound = Bind(argument, field->type, value);
    char* at = reinterpret_cast<char*>(owner) + field->offset;
    // The write uses the width of the field's own type, as a wider one would run over the fields
    // stored next to it. The value was parsed by Bind beforehand, so nothing has been written if
    // the type is refused.
    switch (field->type->code)
    {
    case ravlex::TypeCode::Boolean:
        *reinterpret_cast<bool*>(at) = argument.flag;
        break;
    case ravlex::TypeCode::I4:
        *reinterpret_cast<int32_t*>(at) = argument.whole;
        break;
    case ravlex::TypeCode::I8:
        *reinterpret_cast<int64_t*>(at) = argument.wide;
        break;
    case ravlex::TypeCode::R4:
        *reinterpret_cast<float*>(at) = argument.single;
        break;
    default:
        // Only enums get past this test. Strings and doubles, which Bind can parse for an invoke,
        // are refused here, and the field keeps its value.
        if (bound == nullptr || field->type->klass == nullptr || !field->type->klass->enumType)
            return "a field of a type the plan cannot give";
        *reinterpret_cast<int32_t*>(at) = argument.whole;
    }
    return "done";
}

// The engine object a component's field holds; none for a field of another type or an empty one.
TavixEngine::Object* ObjectField(TavixEngine::Component* component, const std::string& name)
{
    for (const ravlex::Class* klass = component->GetClass(); klass != nullptr; klass = klass->parent)
    {
        for (const ravlex::Field* field : klass->fields)
        {
            // A member that is static or holds a value type is passed over and the search goes on,
            // up to the base classes. The first reference field of the name ends it, and the cast
            // answers null if what it holds is not an engine object.
            if (field->name != name || (field->flags & ravlex::FieldAttributes::Static) != 0 ||
                field->type->klass == nullptr || field->type->klass->valueType)
                continue;
            return game::AsClass<TavixEngine::Object>(*reinterpret_cast<ravlex::Object* const*>(
                reinterpret_cast<const char*>(component) + field->offset));
        }
    }
    return nullptr;
}

// The answer is one line, such as "colour 1 1 1 0.5 sprite hero_01 clip idle". "none" stands for a
// missing record or clip, so the parts keep their places.
std::string SpriteReading(TavixEngine::GameObject* object)
{
    auto* sprite = ComponentOf<game::sp2dBaseSprite>(object);
    if (sprite == nullptr)
        return "no sprite";
    const TavixEngine::Color colour = sprite->CurrentColor();
    game::sp2dSpriteRecord* record = sprite->CurrentRecord();
    std::string line = "colour " + ProbeNumber(colour.r) + " " + ProbeNumber(colour.g) + " " + ProbeNumber(colour.b) + " " +
                       ProbeNumber(colour.a) + " sprite " +
                       (record != nullptr ? ravlex::StringToUtf8(record->name) : std::string("none"));
    // A clip is named only while the animator is running; a finished or stopped one reads "none"
    // even if the animator still has an active clip.
    std::string clip = "none";
    if (auto* animated = game::AsClass<game::sp2dAnimatedSprite>(sprite))
    {
        game::sp2dSpriteAnimator* animator = animated->get_Animator();
        if (animator != nullptr && animator->get_IsRunning() && animator->get_activeClip() != nullptr)
            clip = ravlex::StringToUtf8(animator->get_activeClip()->clipName);
    }
    return line + " clip " + clip;
}

// Names the first playing state in the animation's order, so when several play together the others
// are not shown; StatesReading lists them all.
std::string LegacyReading(TavixEngine::GameObject* object)
{
    auto* animation = ComponentOf<TavixEngine::Animation>(object);
    if (animation == nullptr)
        return "no animation";
    for (int32_t i = 0; i < animation->GetStateCount(); ++i)
    {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        if (animation->IsPlaying(state->get_name()))
            return "clip " + ravlex::StringToUtf8(state->get_name()) + " time " + ProbeNumber(state->get_time());
    }
    return "clip none";
}

// Every state of the legacy animation in its order: name, time and speed, and whether it plays.
std::string StatesReading(TavixEngine::GameObject* object)
{
    auto* animation = ComponentOf<TavixEngine::Animation>(object);
    if (animation == nullptr)
        return "no animation";
    std::string line;
    for (int32_t i = 0; i < animation->GetStateCount(); ++i)
    {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        // Two states could read "idle 0.5 1 true,hit 0 1 false". The time and speed are given for
        // states that do not play as well, so a step that rewinds or prepares one can be checked.
        line += (i ? "," : "") + ravlex::StringToUtf8(state->get_name()) + " " + ProbeNumber(state->get_time()) + " " +
                ProbeNumber(state->get_speed()) + " " + ProbeFlag(animation->IsPlaying(state->get_name()));
    }
    return line;
}

std::string ColliderReading(TavixEngine::GameObject* object)
{
    auto* box = ComponentOf<TavixEngine::BoxCollider>(object);
    if (box == nullptr)
        return "no box collider";
    // Centre and size are written as the collider holds them, without applying the object's
    // position or scale.
    return "enabled " + ProbeFlag(box->get_enabled()) + " centre " + Vector(box->get_center()) + " size " +
           Vector(box->get_size());
}

std::string PoolReading(const std::string& name)
{
    ravlex::String* key = ProbeText(name);
    // The pool is looked up by key only after this test, so a name without a pool reads "missing"
    // and does not reach get_Item.
    if (!game::ObjectPool::HasPool(key))
        return "missing";
    game::PrefabPool* pool = game::ObjectPool::PoolsByName()->get_Item(key);
    return "held " + std::to_string(pool->HeldCount()) + " spawned " + std::to_string(pool->spawnedCount);
}

// The objects with the name, counted by their transforms: a second copy of a panel shows here where a search by
// name finds only the first.
int32_t NamedCount(const std::string& name)
{
    auto* transforms = static_cast<ravlex::ArrayOf<TavixEngine::Transform*>*>(
        TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::Transform>()));
    int32_t count = 0;
    // The whole name must match, unlike SpawnedReading, which takes names that merely start with
    // the text.
    for (int32_t i = 0; transforms != nullptr && i < transforms->Length(); ++i)
        count += NameOf((*transforms)[i]) == name ? 1 : 0;
    return count;
}

// The count comes first, then the names: two objects read "2 A,B" and a tag that no object carries
// reads "0". A tag whose lookup raises reads "undefined", and ListNames depends on both forms.
std::string TagReading(const std::string& tag)
{
    ravlex::Array* found = nullptr;
    try
    {
        found = TavixEngine::GameObject::FindGameObjectsWithTag(ProbeText(tag));
    }
    catch (const ravlex::ScriptException&)
    {
        return "undefined";
    }
    auto* objects = static_cast<ravlex::ArrayOf<TavixEngine::GameObject*>*>(found);
    std::string line = std::to_string(objects->Length());
    for (int32_t i = 0; i < objects->Length(); ++i)
        line += (i ? "," : " ") + NameOf((*objects)[i]);
    return line;
}

// The reading of one object; "missing" when no object has the name.
std::string ObjectReading(const std::string& kind, TavixEngine::GameObject* object,
                          const std::vector<std::string>& words)
{
    // This one test serves every kind below it, all of which use the object without checking
    // again.
    if (object == nullptr)
        return "missing";
    auto* transform = game::AsClass<TavixEngine::Transform>(object->get_transform());
    if (kind == "position")
        return Vector(transform->GetPosition());
    if (kind == "local")
        return Vector(transform->GetLocalPosition());
    if (kind == "scale")
        return Vector(transform->GetLocalScale());
    if (kind == "active")
        return "self " + ProbeFlag(object->get_activeSelf()) + " hierarchy " + ProbeFlag(object->get_activeInHierarchy());
    if (kind == "renderer")
    {
        auto* renderer = game::AsClass<TavixEngine::Renderer>(object->get_renderer());
        return renderer != nullptr ? ProbeFlag(renderer->get_enabled()) : "none";
    }
    if (kind == "sprite")
        return SpriteReading(object);
    if (kind == "legacy")
        return LegacyReading(object);
    if (kind == "states")
        return StatesReading(object);
    if (kind == "collider")
        return ColliderReading(object);
    if (kind == "text")
    {
        auto* mesh = ComponentOf<game::sp2dTextMesh>(object);
        return mesh != nullptr ? ravlex::StringToUtf8(mesh->CurrentText()) : "no text mesh";
    }
    // The words are the kind, the object, the component's class and the member, so four are
    // needed. With fewer, the reading falls through to "unknown reading". Since words[3] goes to
    // ReadField, a dotted path or a getter's name works as well as a field.
    if (kind == "field" && words.size() >= 4)
    {
        TavixEngine::Component* component = ComponentNamed(object, words[2]);
        return component != nullptr ? ReadField(component, words[3]) : "no component";
    }
    return "unknown reading";
}

} // namespace

// Logs a text sent to the probe by message, stamped with the frame count like the readings, so the
// two can be put in order. A null text is logged as an empty one.
void FightProbe::OnScriptMessage(ravlex::String* text)
{
    ProbeLog("frame " + std::to_string(m_Frame) + " message: " + (text != nullptr ? ravlex::StringToUtf8(text) : ""));
}

void FightProbe::ReadPlan()
{
    // All the lists are made before the file is looked for. With no plan on disk, Update and
    // LateUpdate still find empty lists to go through, and since m_Plan is no longer null the
    // search and its log line are not repeated.
    m_Plan = ravlex::New<ravlex::List<ravlex::String*>>();
    m_Playing = ravlex::New<ravlex::List<int32_t>>();
    m_PlayingClips = ravlex::New<ravlex::List<int32_t>>();
    m_Started = ravlex::New<ravlex::List<ravlex::String*>>();
    m_Spawned = ravlex::New<ravlex::List<ravlex::String*>>();
    const std::string path =
        ravlex::StringToUtf8(TavixEngine::Application::get_persistentDataPath()) + "/" + kPlanFileName;
    if (!ravlex::File::Exists(ProbeText(path)))
    {
        ProbeLog("no plan at " + path);
        return;
    }
    std::istringstream lines(ravlex::StringToUtf8(ravlex::File::ReadAllText(ProbeText(path))));
    for (std::string line; std::getline(lines, line);)
    {
        const std::vector<std::string> words = Words(line);
        // Blank lines and lines starting with '#' are dropped; the rest are stored with single
        // spaces. "  at  5   read time" becomes "at 5 read time", and the carriage return of a
        // Windows line ending goes too, as it counts as whitespace. The extracted words are never
        // empty, so words[0][0] exists.
        if (!words.empty() && words[0][0] != '#')
            m_Plan->Add(ProbeText(Joined(words, 0, words.size())));
    }
}

// Checks the registered names of the fight scene against the scene itself and logs the result as
// one line. Objects are listed with their components' classes in order, tags with the number of
// objects found, and a name with nothing behind it as "missing".
void FightProbe::ListNames()
{
    std::string line = "names";
    for (const names::NameTable& table : names::kNameTables)
    {
        for (const names::NameEntry& entry : table.entries)
        {
            if (std::strcmp(entry.placeText, names::FightSceneName) != 0)
                continue;
            line += std::string(" | ") + entry.constant + " " + entry.text;
            if (entry.kind == names::NameKind::Tag)
            {
                const std::string objects = TagReading(entry.text);
                // Takes the count off the front of the tag's reading: "2 A,B" gives "2". A reading
                // of "0" has no space, so find gives npos and the whole text is kept. A tag
                // without objects is thus "found 0", and only an undefined one is "missing".
                line += objects == "undefined" ? " missing" : " found " + objects.substr(0, objects.find(' '));
                continue;
            }
            TavixEngine::GameObject* object = FindObject(entry.text);
            if (object == nullptr)
            {
                line += " missing";
                continue;
            }
            line += " found";
            auto* components = ComponentsOf(object);
            for (int32_t i = 0; i < components->Length(); ++i)
                line += (i ? "," : " ") + (*components)[i]->GetClass()->name;
        }
    }
    ProbeLog(line);
}

// Carries out one "at" line of the plan. The words still hold "at" and the frame, so the kind is
// at index 2 and its operands start at 3. Each branch logs one line and returns; a kind that is
// unknown or has too few words reaches "not a step" at the end.
void FightProbe::Act(const std::vector<std::string>& words)
{
    const std::string& kind = words[2];
    const std::string head = "frame " + std::to_string(m_Frame) + " " + Joined(words, 2, words.size() - 2);
    if (kind == "invoke" && words.size() >= 6)
    {
        TavixEngine::GameObject* object = FindObject(words[3]);
        TavixEngine::Component* component = object != nullptr ? ComponentNamed(object, words[4]) : nullptr;
        if (component == nullptr)
        {
            ProbeLog(head + ": no such component");
            return;
        }
        // Six words come before the arguments: "at 5 invoke Boss Class Op 3 true" has 8 words, so
        // the count is 2. The method is looked up by name and this count, so an overload with
        // another number of parameters is not taken.
        const int count = static_cast<int>(words.size()) - 6;
        // An instance operation of the component, else a static one of its class (the pools' spawn by name).
        const ravlex::Method* method = ravlex::ClassFindMethod(component->GetClass(), words[5].c_str(), count,
                                                               ravlex::MethodFilter::RejectStatic);
        if (method == nullptr)
            method = ravlex::ClassFindMethod(component->GetClass(), words[5].c_str(), count,
                                             ravlex::MethodFilter::RejectInstance);
        if (method == nullptr)
        {
            ProbeLog(head + ": no such operation");
            return;
        }
        // Sized in full before binding, because the pointers lead into these elements; growing the
        // vector in the loop would move them and leave the earlier pointers dangling.
        std::vector<Argument> arguments(count);
        std::vector<void*> pointers(count);
        for (int i = 0; i < count; ++i)
        {
            pointers[i] = Bind(arguments[i], method->parameters[i], words[6 + i]);
            // "null" gives no object to a parameter of a reference type (the menus' start of the fight's record).
            const ravlex::Type* parameter = method->parameters[i];
            const bool noObject =
                words[6 + i] == "null" && parameter->klass != nullptr && !parameter->klass->valueType;
            // Bind answers null for a null string, for "null" given to another reference type and
            // for a type it cannot parse. Only the last is an error; the first two are passed on
            // as real null arguments.
            if (pointers[i] == nullptr && parameter->code != ravlex::TypeCode::String && !noObject)
            {
                ProbeLog(head + ": an argument of a type the plan cannot give");
                return;
            }
        }
        ravlex::Exception* raised = nullptr;
        // A static method gets no instance, and a method without parameters gets no argument
        // array. An exception raised by the game's code comes back in raised and is logged below,
        // so the plan's later steps still run.
        ravlex::Object* result = ravlex::RuntimeInvoke(method, method->IsStatic() ? nullptr : component,
                                                       count ? pointers.data() : nullptr, &raised);
        if (raised != nullptr)
            ProbeLog(head + ": raised " + raised->GetClass()->FullName());
        else if (method->returnType->code != ravlex::TypeCode::Void)
            ProbeLog(head + ": " + FormattedResult(result, method->returnType));
        else
            ProbeLog(head + ": done");
        return;
    }
    // A copy of a resource, or of the object a component's field holds (a prefab of the shared file the scene
    // names), at the plan's point when it gives one.
    const auto cloned = [&](TavixEngine::Object* source, size_t pointAt) {
        TavixEngine::Object* copy = TavixEngine::Object::InstantiateClone(source);
        auto* object = game::AsClass<TavixEngine::GameObject>(copy);
        // The point is optional, and its place depends on the step: word 4 for instantiate, word 6
        // for copy. "at 1 instantiate Path 0 1 0" has 7 words, just enough for pointAt 4. A copy
        // that is not a game object, or has no point, stays where cloning put it.
        if (object != nullptr && words.size() >= pointAt + 3)
        {
            auto* transform = game::AsClass<TavixEngine::Transform>(object->get_transform());
            transform->SetPosition(PlanPoint(words, pointAt));
        }
        ProbeLog(head + ": " + NameOf(copy));
    };
    if (kind == "instantiate" && words.size() >= 4)
    {
        TavixEngine::Object* source = TavixEngine::Resources::LoadAnyType(ProbeText(words[3]));
        if (source == nullptr)
        {
            ProbeLog(head + ": no such resource");
            return;
        }
        cloned(source, 4);
        return;
    }
    if (kind == "copy" && words.size() >= 6)
    {
        TavixEngine::GameObject* object = FindObject(words[3]);
        TavixEngine::Component* component = object != nullptr ? ComponentNamed(object, words[4]) : nullptr;
        // A missing object, a missing component and an empty or unsuitable field all end as null
        // here and share the answer "no such object".
        TavixEngine::Object* source = component != nullptr ? ObjectField(component, words[5]) : nullptr;
        if (source == nullptr)
        {
            ProbeLog(head + ": no such object");
            return;
        }
        cloned(source, 6);
        return;
    }
    if (kind == "set" && words.size() >= 7)
    {
        TavixEngine::GameObject* object = FindObject(words[3]);
        TavixEngine::Component* component = object != nullptr ? ComponentNamed(object, words[4]) : nullptr;
        // The value is the single word after the path; further words are echoed in the log but not
        // used.
        ProbeLog(head + ": " + (component != nullptr ? SetField(component, words[5], words[6]) : "no such component"));
        return;
    }
    // A component taken off its object (the bad-input runs' units without their parts).
    if (kind == "strip" && words.size() >= 5)
    {
        TavixEngine::GameObject* object = FindObject(words[3]);
        TavixEngine::Component* component = object != nullptr ? ComponentNamed(object, words[4]) : nullptr;
        if (component == nullptr)
        {
            ProbeLog(head + ": no such component");
            return;
        }
        TavixEngine::Object::Destroy(component, 0.0f);
        ProbeLog(head + ": done");
        return;
    }
    // Many units at once, spawned and launched as the boss's attack spawns one (its prefab field, its current level,
    // at a spawn point): the runs that put a crowd into one contact of one physics step.
    if (kind == "swarm" && words.size() >= 6)
    {
        // The boss is found by its fixed name, so the step gives only the count, the boss's prefab
        // field and the spawn point: "at 10 swarm 50 FieldName PointName".
        TavixEngine::GameObject* bossObject = FindObject("Boss");
        auto* boss = bossObject != nullptr ? ComponentOf<game::FightController>(bossObject) : nullptr;
        auto* prefab = boss != nullptr ? game::AsClass<TavixEngine::GameObject>(ObjectField(boss, words[4])) : nullptr;
        TavixEngine::GameObject* point = FindObject(words[5]);
        if (prefab == nullptr || point == nullptr)
        {
            ProbeLog(head + ": no such prefab or point");
            return;
        }
        const int32_t count = std::stoi(words[3]);
        int32_t made = 0;
        int64_t pay = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // Goes through the boss's own SpawnUnit rather than cloning the prefab, so the units
            // get whatever set-up that method does. All of them are spawned and launched within
            // this one step, hence in the same frame.
            game::BossUnit* unit =
                boss->SpawnUnit(prefab, boss->attackLevel, game::AsClass<TavixEngine::Transform>(point->get_transform()));
            // The first null ends the loop, so the logged number is that of the units really made
            // and can be below the number asked for.
            if (unit == nullptr)
                break;
            unit->Launch();
            ++made;
            auto* carrier = ComponentOf<game::SpawnValueCarrier>(
                game::AsClass<TavixEngine::GameObject>(unit->GetGameObject()));
            // A unit without a carrier adds nothing. The sum is kept in 64 bits, so the total of a
            // large crowd does not run into the 32-bit limit.
            pay += carrier != nullptr ? carrier->GetIntValue() : 0;
        }
        // What the copies carry to pay when struck: the game's table values, for the run to add up.
        ProbeLog(head + ": " + std::to_string(made) + " pay " + std::to_string(pay));
        return;
    }
    if (kind == "move" && words.size() >= 7)
    {
        TavixEngine::GameObject* object = FindObject(words[3]);
        if (object == nullptr)
        {
            ProbeLog(head + ": missing");
            return;
        }
        auto* transform = game::AsClass<TavixEngine::Transform>(object->get_transform());
        // Sets the world position, the same one the "position" reading gives, not the offset from
        // the parent that "local" gives.
        transform->SetPosition(PlanPoint(words, 4));
        ProbeLog(head + ": done");
        return;
    }
    ProbeLog(head + ": not a step");
}

// Takes the words from the kind on; LateUpdate has already cut off "every" or "at N read". Both
// forms of plan line therefore share these readings, and operands start at index 1. The whole
// reading is echoed before its answer, so a line can be matched to its place in the plan.
void FightProbe::Read(const std::vector<std::string>& words)
{
    const std::string& kind = words[0];
    const std::string head = "frame " + std::to_string(m_Frame) + " " + Joined(words, 0, words.size()) + ": ";
    if (kind == "sounds")
    {
        std::string started;
        for (int32_t i = 0; i < m_Started->Count(); ++i)
            started += (i ? "," : "") + ravlex::StringToUtf8(m_Started->get_Item(i));
        // Reading the list empties it, so each answer covers the sounds started since the previous
        // "sounds" reading, over however many frames that was. A second such reading in the same
        // frame answers "none".
        m_Started->Clear();
        ProbeLog(head + (started.empty() ? "none" : started));
        return;
    }
    if (kind == "time")
    {
        ProbeLog(head + ProbeNumber(TavixEngine::Time::get_time()));
        return;
    }
    if (kind == "spawned" && words.size() >= 2)
    {
        ProbeLog(head + SpawnedReading(words[1]));
        return;
    }
    if (kind == "pool" && words.size() >= 2)
    {
        ProbeLog(head + PoolReading(words[1]));
        return;
    }
    if (kind == "tag" && words.size() >= 2)
    {
        ProbeLog(head + TagReading(words[1]));
        return;
    }
    if (kind == "named" && words.size() >= 2)
    {
        ProbeLog(head + std::to_string(NamedCount(words[1])));
        return;
    }
    if (kind == "pref" && words.size() >= 2)
    {
        // The services' preferences store as the game reads it; before the services start there is none to ask.
        game::GameServices* services = game::GameServices::Instance();
        game::PrefsStore* prefs = services != nullptr ? services->GetOrCreateManager<game::PrefsStore>() : nullptr;
        ProbeLog(head + (prefs != nullptr ? std::to_string(prefs->GetInt(ravlex::StringNew(words[1].c_str())))
                                          : std::string("no store")));
        return;
    }
    // Everything below needs an object's name in words[1]. This also catches the kinds above that
    // came without their operand, such as a lone "pool".
    if (words.size() < 2)
    {
        ProbeLog(head + "unknown reading");
        return;
    }
    // A name that is not found is passed on as null, and ObjectReading answers "missing".
    ProbeLog(head + ObjectReading(kind, FindObject(words[1]), words));
}

// The sources playing now that were not at the last look started in between; in the engine's order. So did a
// source playing another clip than at the last look: a pooled source goes back to its pool and out again with the
// next sound within one frame, never seen idle.
void FightProbe::WatchSounds()
{
    auto* sources = static_cast<ravlex::ArrayOf<TavixEngine::AudioSource*>*>(
        TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::AudioSource>()));
    // Two parallel lists: the clip at an index belongs to the source at the same index. Entries
    // must be added to both together, since the comparison below uses an index found in one to
    // read the other.
    auto* playing = ravlex::New<ravlex::List<int32_t>>();
    auto* clips = ravlex::New<ravlex::List<int32_t>>();
    for (int32_t i = 0; sources != nullptr && i < sources->Length(); ++i)
    {
        TavixEngine::AudioSource* source = (*sources)[i];
        if (!source->get_isPlaying())
            continue;
        const int32_t id = source->GetInstanceID();
        TavixEngine::AudioClip* clip = source->get_clip();
        // 0 stands for no living clip, so an empty source can be compared like any other.
        const int32_t clipID = TavixEngine::Alive(clip) ? clip->GetInstanceID() : 0;
        playing->Add(id);
        clips->Add(clipID);
        const int32_t before = m_Playing->IndexOf(id);
        // A source with ID 12 that played clip 40 at the last look and plays clip 41 now counts as
        // a new sound; with clip 40 still on it, it does not. The first test must stay first, as
        // IndexOf gives -1 for an unknown source and get_Item must not be asked for that index.
        if (before < 0 || m_PlayingClips->get_Item(before) != clipID)
            m_Started->Add(clip != nullptr ? clip->get_name() : ProbeText("none"));
    }
    // Replaced only after the loop, because every source has to be compared with the previous
    // look. Sources that have stopped drop out here, so they count as started when they play
    // again.
    m_Playing = playing;
    m_PlayingClips = clips;
}

// The active objects whose names start with the name (a pool's copies carry their numbers after it) not at the last
// look, or moved under their parent since: their count and world positions, in the engine's order. One name is
// watched at a time.
std::string FightProbe::SpawnedReading(const std::string& name)
{
    auto* transforms = static_cast<ravlex::ArrayOf<TavixEngine::Transform*>*>(
        TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::Transform>()));
    auto* seen = ravlex::New<ravlex::List<ravlex::String*>>();
    int32_t count = 0;
    std::string places;
    for (int32_t i = 0; transforms != nullptr && i < transforms->Length(); ++i)
    {
        TavixEngine::Transform* transform = (*transforms)[i];
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test: "Coin" takes "Coin" and "Coin12" but not "BigCoin".
        if (NameOf(transform).rfind(name, 0) != 0)
            continue;
        // The local position is part of the key, so a pooled copy that was put back and spawned
        // elsewhere under the same parent counts as new although its ID is unchanged. As the
        // numbers are written in full, the slightest move gives a new key, and an object that
        // keeps moving is reported at each look.
        const std::string key = std::to_string(transform->GetInstanceID()) + " " + Vector(transform->GetLocalPosition());
        ravlex::String* text = ProbeText(key);
        // Known objects are recorded too; if only the new ones were, an object at rest would be
        // forgotten at one look and reported as new at the next.
        seen->Add(text);
        bool known = false;
        for (int32_t j = 0; j < m_Spawned->Count() && !known; ++j)
            known = ravlex::StringEquals(m_Spawned->get_Item(j), text);
        if (known)
            continue;
        count += 1;
        places += (places.empty() ? "" : ";") + Vector(transform->GetPosition());
    }
    // The new look replaces the old one entirely, so objects that are gone are forgotten. It also
    // drops the keys of any other name, and for this reason watching two names in turn would
    // report all their objects each time.
    m_Spawned = seen;
    // Two new objects read "2 0 1 0;3 1 0", with world positions; none reads "0".
    return std::to_string(count) + (places.empty() ? "" : " " + places);
}

// Drives the plan's steps: it reads the plan at the first call, waits for the fight scene, then
// counts a frame and carries out the steps due on it. Readings are left to LateUpdate, which the
// engine runs after the Update calls of the frame, so that they show the state the steps led to.
void FightProbe::Update()
{
    if (m_Plan == nullptr)
        ReadPlan();
    // While the count is 0 the probe waits for the fight scene, so frame 1 is the first Update in
    // that scene, however long the load took. Once counting has begun the scene is no longer
    // checked, and the plan goes on in whatever scene follows.
    if (m_Frame == 0 &&
        ravlex::StringToUtf8(TavixEngine::Application::get_loadedLevelName()) != names::FightSceneName)
        return;
    m_Frame = m_Frame + 1;
    // Done once and ahead of the first steps, so the listing shows the scene before the plan has
    // changed anything in it.
    if (!m_Listed)
    {
        m_Listed = true;
        ListNames();
    }
    for (int32_t i = 0; i < m_Plan->Count(); ++i)
    {
        const std::vector<std::string> words = Words(ravlex::StringToUtf8(m_Plan->get_Item(i)));
        // The frame is compared as text, so it must be written plainly: "5" matches frame 5, "05"
        // does not. Several lines for one frame are carried out in the order of the plan.
        if (words.size() >= 3 && words[0] == "at" && words[2] != "read" && std::to_string(m_Frame) == words[1])
            Act(words);
    }
}

void FightProbe::LateUpdate()
{
    // Before the fight scene there is nothing to read. The test also covers the time before the
    // first Update, when the lists have not been made yet.
    if (m_Frame == 0)
        return;
    // Has to come before the readings, so that a "sounds" reading includes what started in this
    // frame. It runs every frame, whether or not the plan reads sounds, because it compares with
    // the look before.
    WatchSounds();
    for (int32_t i = 0; i < m_Plan->Count(); ++i)
    {
        const std::vector<std::string> words = Words(ravlex::StringToUtf8(m_Plan->get_Item(i)));
        // "every position Boss" is handed on as "position Boss" in each frame; "at 30 read
        // position Boss" is handed on the same way, but in frame 30 alone.
        if (words.size() >= 2 && words[0] == "every")
            Read(std::vector<std::string>(words.begin() + 1, words.end()));
        else if (words.size() >= 4 && words[0] == "at" && words[2] == "read" && std::to_string(m_Frame) == words[1])
            Read(std::vector<std::string>(words.begin() + 3, words.end()));
    }
}

} // namespace e2e_scripts

// Registers the class with the script runtime under the names given here. Name lookups like those
// this probe makes on the game's components work on such registered members, so a method or field
// left out could not be found by name.
RAVLEX_DEFINE_CLASS(e2e_scripts::FightProbe, "Assembly-CSharp.dll", "E2E", "FightProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // These are the entry points called from outside: the two frame callbacks and the message
    // handler. The other methods are called from C++ only and need no entry.
    RAVLEX_METHODS(Update, LateUpdate, OnScriptMessage);
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Listed, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Plan, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Playing, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_PlayingClips, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Started, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Spawned, ravlex::FieldAttributes::Private);
}
