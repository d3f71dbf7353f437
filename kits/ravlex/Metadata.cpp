// Metadata: queries over classes, fields, methods and types.
#include "kits/ravlex/Metadata.h"

#include "kits/ravlex/Object.h"

#include <algorithm>
#include <cstring>

namespace ravlex {

namespace {

// Answers queries by following the links between class, field, method and type descriptions, which
// are only read here. Inheritance queries start at the given class and climb the parent links, so
// the most derived declaration is met first. Small helpers decide interface implementation, method
// filtering and signature equality for these walks. Classes are compared by address, so a class
// must be represented by one description throughout.
bool MetadataImplements(const Class* klass, const Class* interfaceClass)
{
    for (const Class* declared : klass->interfaces) {
        if (declared == interfaceClass || MetadataImplements(declared, interfaceClass))
            return true;
    }
    return false;
}

// The reject bits act independently: 0 passes everything, while RejectStatic with RejectInstance
// passes nothing. DeclaredOnly is not looked at here, because it steers the callers' climb through
// the bases.
bool MetadataPassesFilter(const Method* method, int filterFlags)
{
    if ((filterFlags & MethodFilter::RejectStatic) && method->IsStatic())
        return false;
    if ((filterFlags & MethodFilter::RejectInstance) && !method->IsStatic())
        return false;
    if ((filterFlags & MethodFilter::RejectWithParameters) && method->ParameterCount() > 0)
        return false;
    return true;
}

// The return type is not compared. A parameter passed by reference differs from the same class
// passed by value.
bool MetadataSameSignature(const Method* a, const Method* b)
{
    if (a->name != b->name || a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i) {
        if (a->parameters[i]->klass != b->parameters[i]->klass || a->parameters[i]->byRef != b->parameters[i]->byRef)
            return false;
    }
    return true;
}

} // namespace

std::string Class::FullName() const
{
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

bool ClassIsSubclassOf(const Class* klass, const Class* parent)
{
    if (!klass || !parent)
        return false;
    // Arrays of references are covariant: an Enemy[] is an Actor[] and an object[].
    if (klass->rank > 0 && parent->rank == klass->rank && klass != parent && klass->byval.code == parent->byval.code &&
        !klass->elementClass->valueType && !parent->elementClass->valueType)
        return ClassIsSubclassOf(klass->elementClass, parent->elementClass);
    // Arrays also come here when compared with their own class, with a parent of another rank, or
    // when elements are values, which get no covariance.
    for (const Class* current = klass; current; current = current->parent) {
        if (current == parent)
            return true;
        // Interface lists hold declared ones only, so each level is asked in turn. If C derives
        // from B, B declares I2 and I2 extends I1, a query for I1 fails on C and succeeds on B
        // through I2.
        if (parent->interfaceType && MetadataImplements(current, parent))
            return true;
    }
    return false;
}

// Only the exact attribute class on this very class counts; neither bases of the class nor classes
// derived from the attribute are considered.
bool ClassHasAttribute(const Class* klass, const Class* attribute)
{
    return klass && std::find(klass->attributes.begin(), klass->attributes.end(), attribute) != klass->attributes.end();
}

// Inherited fields are not found; a caller wanting them must climb the parents itself.
const Field* ClassGetFieldByName(const Class* klass, const char* name)
{
    if (!klass || !name)
        return nullptr;
    for (const Field* field : klass->fields) {
        if (field->name == name)
            return field;
    }
    return nullptr;
}

// With a count of -1 the first overload in declaration order wins. If a derived class declares Foo
// with one parameter and its base Foo with none, asking for zero parameters passes over the first
// and returns the base's. A null name finds nothing.
const Method* ClassFindMethod(const Class* klass, const char* name, int parameterCount, int filterFlags)
{
    for (const Class* current = klass; current && name; current = current->parent) {
        for (const Method* method : current->methods) {
            if (method->name != name || method->genericDefinition)
                continue;
            if (parameterCount != -1 && method->ParameterCount() != parameterCount)
                continue;
            if (MetadataPassesFilter(method, filterFlags))
                return method;
        }
        if (filterFlags & MethodFilter::DeclaredOnly)
            break;
    }
    return nullptr;
}

// Appends to the vector without clearing it. An overridden method is listed along with its
// override, and open generic methods are included, unlike in ClassFindMethod.
void ClassCollectMethods(const Class* klass, std::vector<const Method*>& outMethods, int filterFlags)
{
    for (const Class* current = klass; current; current = current->parent) {
        for (const Method* method : current->methods) {
            if (MetadataPassesFilter(method, filterFlags))
                outMethods.push_back(method);
        }
        if (filterFlags & MethodFilter::DeclaredOnly)
            break;
    }
}

bool FieldHasAttribute(const Field* field, const Class* attribute)
{
    return field && std::find(field->attributes.begin(), field->attributes.end(), attribute) != field->attributes.end();
}

bool MethodHasAttribute(const Method* method, const Class* attribute)
{
    return method && std::find(method->attributes.begin(), method->attributes.end(), attribute) != method->attributes.end();
}

const Method* ObjectGetVirtualMethod(const Object* object, const Method* method)
{
    if (!object || !method || !(method->flags & MethodAttributes::Virtual) || (method->flags & MethodAttributes::Final))
        return method;
    for (const Class* current = object->GetClass(); current; current = current->parent) {
        // Reaching the declaring class means nothing below it overrides the method. For an
        // interface method this class is not on the parent chain, so the climb goes on until an
        // implementation matches by signature.
        if (current == method->declaringClass)
            return method;
        for (const Method* candidate : current->methods) {
            if ((candidate->flags & MethodAttributes::Virtual) && MetadataSameSignature(candidate, method))
                return candidate;
        }
    }
    return method;
}

Class* TypeGetClassOrElementClass(const Type* type)
{
    if (!type)
        return nullptr;
    // The code is tested first because enums also set elementClass, to their underlying integer
    // class, and an enum must answer itself.
    if ((type->code == TypeCode::SzArray || type->code == TypeCode::Array) && type->klass->elementClass)
        return type->klass->elementClass;
    return type->klass;
}

std::string TypeGetName(const Type* type)
{
    if (!type || !type->klass)
        return std::string();
    const Class* klass = type->klass;
    std::string name;
    if (klass->rank > 0) {
        Type element = klass->elementClass->byval;
        // The array's name must begin with its element's short name, which is cut off to leave the
        // brackets: "Enemy[]" minus the 5 letters of "Enemy" gives "[]", appended to "Game.Enemy".
        // For nested arrays the recursion builds the element part first.
        name = TypeGetName(&element) + klass->name.substr(klass->elementClass->name.size());
    } else {
        name = klass->FullName();
        if (!klass->genericArguments.empty()) {
            name += '<';
            for (size_t i = 0; i < klass->genericArguments.size(); ++i) {
                // Arguments are joined by a bare comma, with no space.
                if (i > 0)
                    name += ',';
                name += TypeGetName(&klass->genericArguments[i]->byval);
            }
            name += '>';
        }
    }
    // The mark comes last, after brackets and arguments, as in "Game.Enemy[]&"; elements and
    // arguments are named by value and add none.
    if (type->byRef)
        name += '&';
    return name;
}

bool IsPublicFieldAccess(uint16_t flags)
{
    // Static and the higher bits are masked off, so a public static field, 0x16, gives 6 and
    // counts as public.
    return (flags & 0xF) == FieldAttributes::Public;
}

} // namespace ravlex
