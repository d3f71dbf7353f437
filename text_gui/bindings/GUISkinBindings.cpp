// GUISkinBindings: stand-alone style-state records, the default skin's script object, and the GUI calls that do
// nothing on this platform.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "core/GUIStyle.h"
#include "core/MemoryManager.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "scripting/ScriptableObjectCreation.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/GUISkinBindings.h"
#include "scripting/script/WrappedValues.h"

#include "kits/ravlex/Reflection.h"

namespace {

constexpr const char* kDefaultSkinName = "GameSkin/GameSkin.guiskin";
InstanceID s_DefaultSkinID = 0;  // cached on the first lookup that finds the skin
// Hidden and kept across level loads.
constexpr int32_t kMadeSkinHideFlags = 1 | 4;

// A data folder without the built-in skin still gets one: plain styles of the native defaults, made once.
Object* MakeDefaultSkin()
{
    ScriptingClassPtr klass = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", "GUISkin");
    ScriptingObjectPtr made = klass != nullptr ? CreateScriptableObjectFromType(ravlex::ClassGetSystemType(klass)) : nullptr;
    Object* skin = made != nullptr ? ScriptingObjectToObject(made) : nullptr;
    if (skin != nullptr)
    {
        skin->SetHideFlags(kMadeSkinHideFlags);
        skin->SetName("Default GUI Skin");
    }
    return skin;
}

} // namespace

namespace GUISkinBindings {

void GUIStyleState_Init(ravlex::Object* self)
{
    auto* wrapper = static_cast<TavixEngine::GUIStyleState*>(self);
    if (wrapper == nullptr || wrapper->m_Ptr != nullptr)
        return;
    ::GUIStyleState* record = TAVIX_NEW(::GUIStyleState, kMemDefault)();
    ScriptingNoteBlockOwnedByScriptObject(record);
    wrapper->m_Ptr = record;
}

void GUIStyleState_Cleanup(ravlex::Object* self)
{
    auto* wrapper = static_cast<TavixEngine::GUIStyleState*>(self);
    if (wrapper == nullptr || wrapper->m_Ptr == nullptr)
        return;
    auto* record = static_cast<::GUIStyleState*>(wrapper->m_Ptr);
    wrapper->m_Ptr = nullptr;
    TAVIX_DELETE(record, kMemDefault);
}

ravlex::Object* GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    Object* skin = s_DefaultSkinID != 0 ? FindLoadedObject(s_DefaultSkinID) : nullptr;
    if (skin == nullptr)
    {
        const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
        skin = registry != nullptr ? registry->Find(ClassIDs::MonoBehaviour, kDefaultSkinName) : nullptr;
        if (skin == nullptr)
            skin = MakeDefaultSkin();
        s_DefaultSkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skin != nullptr ? GetOrCreateScriptingObject(skin) : nullptr;
}

// The GUI pass's early exit has nothing native to unwind here.
void GUIUtility_Internal_ExitGUI() {}

bool GUI_get_usePageScrollbars()
{
    return true;
}

void GUI_InternalRepaintEditorWindow() {}

} // namespace GUISkinBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_SKIN_CALLS, GUISkinBindings, RegisterGUISkinBindings)
