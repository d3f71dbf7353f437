// FontProbe: each font's answers go to the log through Debug.Log.
#include "tests/e2e/scripts/FontProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

// Short form of StringNew, which keeps the long lists of line parts below readable.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Lets a font without a live material still give a whole line, with "null" in the place of the
// name.
ravlex::String* NameOrNull(TavixEngine::Object* object)
{
    return TavixEngine::Alive(object) ? object->get_name() : Text("null");
}

// "NAME dynamic B size N material M" and whether each of the characters is there.
void LogFont(const char* what, TavixEngine::Font* font, std::initializer_list<char16_t> characters)
{
    // A missing font is logged and left at once, since everything below asks the font itself.
    // Either way each call gives exactly one line.
    if (!TavixEngine::Alive(font))
    {
        TavixEngine::Debug::Log(ravlex::StringConcat({Text("Fonts: "), Text(what), Text(" missing")}));
        return;
    }
    ravlex::String* line = ravlex::StringConcat(
        {Text("Fonts: "), Text(what), Text(" "), font->get_name(), Text(" dynamic "),
         ravlex::BooleanToString(font->get_dynamic()), Text(" size "), ravlex::Int32ToString(font->get_fontSize()),
         Text(" material "), NameOrNull(font->get_material())});
    // Characters are logged by their code, so a tab shows as 9 and a space as 32 and neither can
    // upset the line: u'A' in the font adds " 65 " and the answer.
    for (char16_t c : characters)
        line = ravlex::StringConcat({line, Text(" "), ravlex::Int32ToString(c), Text(" "),
                                     ravlex::BooleanToString(font->HasCharacter(c))});
    TavixEngine::Debug::Log(line);
}

} // namespace

// Asks the three fonts in a fixed order, so their lines come in the same order each run, then lays
// out one text with the built-in font.
void FontProbe::Start()
{
    LogFont("static", staticFont, {u'A', u'a', u'B', u'C', u'{'});
    LogFont("dynamic", dynamicFont, {u' ', u'\t', u'A'});
    // The lookup is by type and name and its result is cast to Font without a check, so the type
    // object passed here must stay that of Font.
    auto* builtin = static_cast<TavixEngine::Font*>(TavixEngine::Resources::GetBuiltinResource(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::Font>()), Text("Arial.ttf")));
    LogFont("builtin", builtin, {u'A'});

    // A script text generator lays a line out in the built-in font, nothing wrapped or cut.
    TavixEngine::TextSettings settings;
    settings.font = builtin;
    settings.color = TavixEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = 16;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    // With both overflow modes at 1 the text may run past the 100 by 20 extents, so that size does
    // not change the counts logged below.
    settings.horizontalOverflowMode = 1;
    settings.verticalOverflowMode = 1;
    settings.extents = TavixEngine::Vector2{100.0f, 20.0f};
    auto* generator = ravlex::New<TavixEngine::TextGenerator>();
    // Populate has to run before the counts are read, as they describe the text it laid out.
    const bool populated = generator->Populate(Text("Hi there"), settings);
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("TextGenerator: populated "), ravlex::BooleanToString(populated), Text(" vertices "),
         ravlex::Int32ToString(generator->get_vertexCount()), Text(" characters "),
         ravlex::Int32ToString(generator->get_characterCount()), Text(" lines "),
         ravlex::Int32ToString(generator->get_lineCount())}));
    // Comes last, because the counts above are still read from the generator.
    generator->Dispose_cpp();
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FontProbe, "Assembly-CSharp.dll", "E2E", "FontProbe")
{
    using T = e2e_scripts::FontProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("staticFont", &T::staticFont, ravlex::FieldAttributes::Public);
    b.Field("dynamicFont", &T::dynamicFont, ravlex::FieldAttributes::Public);
    b.Method("Start", &T::Start);
}
