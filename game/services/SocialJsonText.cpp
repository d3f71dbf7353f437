// SocialJsonText: writer, then pretty-printer.
#include "game/services/SocialJsonText.h"

#include "game/services/JsonWriter.h"
#include "game/services/SocialRestKit.h"

#include "kits/ravlex/Exception.h"

namespace game {

ravlex::String* SocialJsonText::Format(ravlex::Object* value)
{
    try
    {
        return SocialRestKit::PrettyPrint(JsonWriter::Serialize(value));
    }
    catch (const ravlex::ScriptException&)
    {
        return ravlex::StringEmpty();
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialJsonText, "Assembly-CSharp.dll", "TavixGame", "SocialJsonText")
{
    RAVLEX_METHODS(Format);
}
