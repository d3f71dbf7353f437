// GUIContent: registration and constructors.
#include "scripting/script/GUIContent.h"

#include "kits/ravlex/Exception.h"
#include "scripting/script/Texture.h"

namespace TavixEngine {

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
}
