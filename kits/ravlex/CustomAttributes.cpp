// CustomAttributes: the constructor arguments of attributes, kept beside the class metadata.
#include "kits/ravlex/CustomAttributes.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ravlex {

namespace {

struct AttributeWithArguments {
    Class* attributeClass = nullptr;
    AttributeConstructor construct;
};

struct AttributeArgumentTable {
    std::mutex mutex;
    // By the class that carries them, in the order they were written.
    std::unordered_map<const Class*, std::vector<AttributeWithArguments>> byClass;
    // Field attributes with one text argument, by field.
    std::unordered_map<const Field*, std::vector<std::pair<Class*, std::string>>> fieldTexts;
};

AttributeArgumentTable& ArgumentTable()
{
    static AttributeArgumentTable* table = new AttributeArgumentTable; // outlives every static destructor
    return *table;
}

// An attribute to make: its class and, when written with arguments, what its constructor does with them.
struct PlannedAttribute {
    Class* attributeClass = nullptr;
    AttributeConstructor construct;
};

// The class's own attributes, in the order they were written, appended to out.
void PlanOwnAttributes(Class* klass, Class* attributeType, std::vector<PlannedAttribute>& out)
{
    std::vector<AttributeWithArguments> withArguments;
    {
        AttributeArgumentTable& table = ArgumentTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (auto found = table.byClass.find(klass); found != table.byClass.end())
            withArguments = found->second;
    }
    std::vector<bool> used(withArguments.size(), false);
    for (Class* attributeClass : klass->attributes) {
        // The n-th attribute of a class written with arguments takes the n-th arguments written for that class.
        PlannedAttribute planned{attributeClass, {}};
        for (size_t i = 0; i < withArguments.size(); ++i) {
            if (!used[i] && withArguments[i].attributeClass == attributeClass) {
                used[i] = true;
                planned.construct = withArguments[i].construct;
                break;
            }
        }
        if (!attributeType || ClassIsSubclassOf(attributeClass, attributeType))
            out.push_back(std::move(planned));
    }
}

} // namespace

void AddClassAttributeWithArguments(Class* klass, Class* attributeClass, AttributeConstructor construct)
{
    if (!klass || !attributeClass)
        return;
    klass->attributes.push_back(attributeClass);
    AttributeArgumentTable& table = ArgumentTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.byClass[klass].push_back({attributeClass, std::move(construct)});
}

Array* ClassGetCustomAttributes(Class* klass, Class* attributeType, bool inherit)
{
    if (!klass)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: type");
    std::vector<PlannedAttribute> planned;
    for (Class* current = klass; current; current = inherit ? current->parent : nullptr)
        PlanOwnAttributes(current, attributeType, planned);
    // Each new object goes into the script array at once: the collector sees it there (a std::vector's
    // buffer is not scanned).
    Array* array = ArrayNew(attributeType ? attributeType : ClassOf<Attribute>(), static_cast<int32_t>(planned.size()));
    for (size_t i = 0; i < planned.size(); ++i) {
        Object* attribute = ObjectNew(planned[i].attributeClass);
        if (attribute && planned[i].construct)
            planned[i].construct(attribute);
        reinterpret_cast<Object**>(array->Data())[i] = attribute;
    }
    return array;
}

void SetFieldAttributeText(const Field* field, Class* attributeClass, const std::string& text)
{
    AttributeArgumentTable& table = ArgumentTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.fieldTexts[field].emplace_back(attributeClass, text);
}

void AddFieldAttributeWithText(Field* field, Class* attributeClass, const std::string& text)
{
    if (std::find(field->attributes.begin(), field->attributes.end(), attributeClass) == field->attributes.end())
        field->attributes.push_back(attributeClass);
    SetFieldAttributeText(field, attributeClass, text);
}

std::vector<std::string> FieldAttributeTexts(const Field* field, const Class* attributeClass)
{
    std::vector<std::string> texts;
    for (const auto& [klass, text] : FieldAttributeTextsAll(field))
        if (klass == attributeClass)
            texts.push_back(text);
    return texts;
}

std::vector<std::pair<Class*, std::string>> FieldAttributeTextsAll(const Field* field)
{
    AttributeArgumentTable& table = ArgumentTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.fieldTexts.find(field);
    return found != table.fieldTexts.end() ? found->second : std::vector<std::pair<Class*, std::string>>{};
}

} // namespace ravlex
