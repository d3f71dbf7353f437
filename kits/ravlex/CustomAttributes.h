// CustomAttributes: attributes written with constructor arguments, and a class's attributes read back as
// attribute objects (what Type.GetCustomAttributes gives script code).
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ravlex {

// Sets the fields of a new attribute object as its constructor does with the arguments written at the class.
using AttributeConstructor = std::function<void(Object* attribute)>;

// The class carries an attribute of attributeClass built by construct; the class's attribute list gains
// attributeClass too, so ClassHasAttribute and the metadata file see it.
void AddClassAttributeWithArguments(Class* klass, Class* attributeClass, AttributeConstructor construct);

// New attribute objects, one per attribute: the class's own (inherit false), or its own and then those of each
// base class in turn (inherit true). Only attributes of attributeType or a class derived from it are kept
// (null keeps all). The array's element class is attributeType (System.Attribute for null). Every call makes
// new objects, so a caller may change them freely.
Array* ClassGetCustomAttributes(Class* klass, Class* attributeType, bool inherit);

// In a class description, for an attribute with constructor arguments:
//   ravlex::ClassAttributeWith<RequiresComponent>(b, [](RequiresComponent& a) { a.m_Type0 = ...; });
// An attribute without arguments stays b.ClassAttribute<A>().
template <class A, class T, class F>
void ClassAttributeWith(ClassBuilder<T>& builder, F construct)
{
    static_assert(std::is_base_of_v<Attribute, A>, "an attribute derives from System.Attribute");
    AddClassAttributeWithArguments(builder.GetClass(), ClassOf<A>(),
                                   [construct](Object* attribute) { construct(*static_cast<A*>(attribute)); });
}

// A field attribute written with one text argument ([FormerlySerializedAs("m_Listeners")]): the text is kept
// beside the field, in the order written, and goes into the metadata file with the field. SetFieldAttributeText
// only records the text (for a field whose attribute list already names the class); AddFieldAttributeWithText adds
// the class to the field's attribute list too.
void SetFieldAttributeText(const Field* field, Class* attributeClass, const std::string& text);
void AddFieldAttributeWithText(Field* field, Class* attributeClass, const std::string& text);
// The texts of the field's attributes of that class, in the order written.
std::vector<std::string> FieldAttributeTexts(const Field* field, const Class* attributeClass);
// Every text of the field with its attribute class, in the order written.
std::vector<std::pair<Class*, std::string>> FieldAttributeTextsAll(const Field* field);

} // namespace ravlex
