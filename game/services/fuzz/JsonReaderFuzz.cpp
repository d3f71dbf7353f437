// JsonReaderFuzz: feeds arbitrary text to the backend dialect's reader (UTF-8, or after a first byte 'u' the rest
// as UTF-16 units, lone surrogates and NUL units included). The reader either gives a value or raises its parse
// error; the writer prints every value it gives, and reading that text back prints the same text again; an
// object converts to an entry record or fails with one of the mapper's errors.
#include "game/services/BackendRecords.h"
#include "game/services/JsonReader.h"
#include "game/services/JsonWriter.h"
#include "game/services/RecordMapper.h"

#include "kits/ravlex/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool IsClass(const ravlex::ScriptException& error, ravlex::Class* klass)
{
    return error.Get()->GetClass() == klass;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravlex::String* text = nullptr;
    if (size > 0 && data[0] == 'u')
    {
        std::u16string units((size - 1) / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
        text = ravlex::StringNewUtf16(units);
    }
    else
        text = ravlex::StringNewWithLength(reinterpret_cast<const char*>(data), size);

    ravlex::Object* value = nullptr;
    try
    {
        value = game::JsonReader::Deserialize(text);
    }
    catch (const ravlex::ScriptException& error)
    {
        if (!IsClass(error, ravlex::ClassOf<ravlex::FormatException>()))
            std::abort();
        return 0;
    }
    ravlex::String* written = game::JsonWriter::Serialize(value);
    ravlex::String* again = game::JsonWriter::Serialize(game::JsonReader::Deserialize(written));
    if (!ravlex::StringEquals(written, again))
        std::abort();
    if (game::AsJsonObject(value) == nullptr)
        return 0;
    try
    {
        game::RecordMapper::Convert<game::UserEntryData*>(value);
    }
    catch (const ravlex::ScriptException& error)
    {
        if (!IsClass(error, ravlex::ClassOf<ravlex::KeyNotFoundException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::ArgumentException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::NullReferenceException>()) &&
            !IsClass(error, ravlex::ClassOf<ravlex::MissingMethodException>()))
            std::abort();
    }
    return 0;
}
