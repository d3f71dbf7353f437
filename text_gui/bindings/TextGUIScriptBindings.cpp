// TextGUIScriptBindings: the one registrar of the text and GUI bindings files.
#include "text_gui/bindings/TextGUIScriptBindings.h"

void RegisterTextGUIScriptBindings()
{
    RegisterFontBindings();
    RegisterTextGeneratorBindings();
    RegisterGUIElementBindings();
    RegisterGUIEventBindings();
    RegisterGUIClipBindings();
    RegisterGUIUtilityBindings();
    RegisterGUIStateBindings();
    RegisterGUIControlBindings();
    RegisterGUIStyleBindings();
    RegisterGUISkinBindings();
    RegisterGUIWindowBindings();
}
