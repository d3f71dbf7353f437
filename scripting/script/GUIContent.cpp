// GUIContent: registration and constructors.
#include "scripting/script/GUIContent.h"

#include "kits/ravlex/Exception.h"
#include "scripting/script/Texture.h"

namespace TavixEngine {

// Builds the text, image and tooltip records that controls show, and keeps four shared ones for
// reuse. The constructors that take an argument run the empty one first, so text and tooltip begin
// as empty strings. The shared records are made together by Scratch() on first use;
// ScratchFromText and ClearScratch then change them in place.
GUIContent::GUIContent() : text(ravlex::StringEmpty()), tooltip(ravlex::StringEmpty())
{
}

GUIContent::GUIContent(ravlex::String* value) : GUIContent()
{
    text = value;
}

GUIContent::GUIContent(GUIContent* source) : GUIContent()
{
    ravlex::NullCheck(source);
    text = source->text;
    image = source->image;
    tooltip = source->tooltip;
}

namespace {
struct ScratchContents {
    GUIContent* none = nullptr;
    GUIContent* text = nullptr;
    GUIContent* image = nullptr;
    GUIContent* textImage = nullptr;
};
ScratchContents s_Scratch;  // static data, which the collector scans

ScratchContents& Scratch()
{
    // The empty content is assigned last and is the one tested, so if an allocation raises part
    // way, the next call builds the set again instead of returning a half-filled one.
    if (s_Scratch.none == nullptr)
    {
        s_Scratch.text = ravlex::New<GUIContent>();
        s_Scratch.image = ravlex::New<GUIContent>();
        s_Scratch.textImage = ravlex::New<GUIContent>();
        s_Scratch.none = ravlex::New<GUIContent>(ravlex::StringEmpty());
    }
    return s_Scratch;
}
} // namespace

GUIContent* GUIContent::none() { return Scratch().none; }
GUIContent* GUIContent::scratchText() { return Scratch().text; }
GUIContent* GUIContent::scratchImage() { return Scratch().image; }
GUIContent* GUIContent::scratchTextImage() { return Scratch().textImage; }

GUIContent* GUIContent::ScratchFromText(ravlex::String* value)
{
    GUIContent* content = Scratch().text;
    // Overwrites the one shared object: after calls with "A" and then "B", the content returned
    // first reads "B" as well.
    content->text = value;
    return content;
}

ravlex::ArrayOf<GUIContent*>* GUIContent::ArrayFromTexts(ravlex::ArrayOf<ravlex::String*>* texts)
{
    ravlex::NullCheck(texts);
    const int32_t count = texts->Length();
    ravlex::ArrayOf<GUIContent*>* contents = ravlex::NewArray<GUIContent*>(count);
    // Separate objects rather than the scratch one, so the results stay distinct. A null text is
    // passed on and gives a content whose text is null.
    for (int32_t i = 0; i < count; ++i)
        contents->Elements()[i] = ravlex::New<GUIContent>(texts->Elements()[i]);
    return contents;
}

void GUIContent::ClearScratch()
{
    ScratchContents& scratch = Scratch();
    // The texts become null here, not the empty string they started with.
    scratch.text->text = nullptr;
    scratch.image->image = nullptr;
    scratch.textImage->text = nullptr;
    scratch.textImage->image = nullptr;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::GUIContent, "TavixEngine.dll", "TavixEngine", "GUIContent")
{
    using T = TavixEngine::GUIContent;
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("text", &T::text);
    b.Field("image", &T::image);
    b.Field("tooltip", &T::tooltip);
    b.Constructor<ravlex::String*>();
    b.Constructor<TavixEngine::GUIContent*>();
    b.Method("ScratchFromText", &T::ScratchFromText);
    b.Method("ClearScratch", &T::ClearScratch);
}
