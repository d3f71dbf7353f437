// TextGUIScriptBindings: the script bindings of fonts, text and the immediate-mode GUI, which sit above the
// scripting layer and so are handed to it by the player beside the render stack's.
#pragma once

// Registers every text and GUI bindings file.
void RegisterTextGUIScriptBindings();

// One registrar per bindings file, generated from that file's call table.
void RegisterFontBindings();
void RegisterTextGeneratorBindings();
void RegisterGUIElementBindings();
// The immediate-mode GUI's event and state bindings.
void RegisterGUIEventBindings();
void RegisterGUIClipBindings();
void RegisterGUIUtilityBindings();
void RegisterGUIStateBindings();
// The native button and label, and the style, state and offset calls.
void RegisterGUIControlBindings();
void RegisterGUIStyleBindings();
// Stand-alone style states, the default skin and the GUI's platform flags.
void RegisterGUISkinBindings();
// GUI windows and the flag-driven style draw.
void RegisterGUIWindowBindings();
