// LoadDestroyer and LoadDestructionProbe: each load's result and each destruction go to the log through Debug.Log.
#include "tests/e2e/scripts/LoadDestroyer.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Font.h"
#include "scripting/script/GUI.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Resources.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {
namespace {

using TavixEngine::Object;

// Plays one scenario in which an asset is destroyed or unloaded during its own load, logging each
// stage. The probe's Awake hooks the font handler, its Start picks the scenario and does the load,
// and Update then logs a line per frame. Start tells the handler what to do with the font through
// gFontFate, so it has to set that before the load that may fire the event. The built-in font
// scenario is the exception: its work is done in OnGUI.
void LogLine(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("LoadDestruction: " + line).c_str()));
}

// Alive is asked first, so get_name is never called on a null or destroyed object. A load that
// hands back nothing alive is therefore logged as "loads as null".
std::string NameOf(Object* object)
{
    return TavixEngine::Alive(object) ? ravlex::StringToUtf8(object->get_name()) : std::string("null");
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

// What the texture-rebuilt handler does to the font it is given.
enum class FontFate { kDestroy, kUnload };
// The built-in font scenario has no branch in Start and relies on this initial value to have its
// font destroyed.
FontFate gFontFate = FontFate::kDestroy;

// Both branches log the font's name before they act on it, since NameOf would give "null" once the
// font is gone.
void OnTextureRebuilt(TavixEngine::Font* font)
{
    if (!TavixEngine::Alive(font))
    {
        LogLine("textureRebuilt without a font");
        return;
    }
    if (gFontFate == FontFate::kUnload)
    {
        LogLine("textureRebuilt " + NameOf(font) + ": unloading it");
        TavixEngine::Resources::UnloadAsset(font);
    }
    else
    {
        LogLine("textureRebuilt " + NameOf(font) + ": destroying it");
        Object::DestroyImmediate(font, true);
    }
}

void LogLoad(const char* what, const char* path, ravlex::Object* type)
{
    LogLine(std::string(what) + " " + path + " loads as " +
            NameOf(TavixEngine::Resources::Load(ravlex::StringNew(path), type)));
}

} // namespace

void LoadDestroyer::Awake()
{
    // The name is copied into a local before anything is destroyed, and both lines below use that
    // copy.
    const std::string name = NameOf(this);
    LogLine(name + ": Awake");
    // Awake and OnEnable test the same field in opposite ways, so one asset destroys itself in
    // just one of them: 0 picks Awake, any other value OnEnable.
    if (m_InOnEnable == 0)
    {
        LogLine(name + ": destroying itself in Awake");
        Object::DestroyImmediate(this, true);
    }
}

void LoadDestroyer::OnEnable()
{
    const std::string name = NameOf(this);
    LogLine(name + ": OnEnable");
    if (m_InOnEnable != 0)
    {
        LogLine(name + ": destroying itself in OnEnable");
        Object::DestroyImmediate(this, true);
    }
}

void LoadDestructionProbe::Awake()
{
    // Hooked in Awake so that the handler is already in place when Start loads a font.
    TavixEngine::Font::AddTextureRebuiltHandler(TavixEngine::FontTextureRebuiltHandler::WrapNative(&OnTextureRebuilt));
}

void LoadDestructionProbe::Start()
{
    // A null scenario becomes an empty text, which matches no branch: the scenario line is logged
    // and nothing is loaded.
    const std::string scenario = m_Scenario != nullptr ? ravlex::StringToUtf8(m_Scenario) : std::string();
    LogLine("scenario " + scenario);
    if (scenario == "asset in Awake")
        LogLoad("asset", "doomed/awake", TypeOf<TavixEngine::ScriptableObject>());
    else if (scenario == "asset in OnEnable")
        LogLoad("asset", "doomed/onenable", TypeOf<TavixEngine::ScriptableObject>());
    else if (scenario == "font destroyed")
    {
        gFontFate = FontFate::kDestroy;
        LogLoad("font", "fonts/destroyed", TypeOf<TavixEngine::Font>());
    }
    else if (scenario == "font unloaded")
    {
        gFontFate = FontFate::kUnload;
        LogLoad("font", "fonts/unloaded", TypeOf<TavixEngine::Font>());
    }
}

void LoadDestructionProbe::Update()
{
    ++m_Frame;
    LogLine("frame " + ravlex::StringToUtf8(ravlex::Int32ToString(m_Frame)));
}

void LoadDestructionProbe::OnGUI()
{
    // The null test comes first, so a probe without a scenario never converts the string. Other
    // scenarios leave here too, and their OnGUI calls are not counted.
    if (m_Scenario == nullptr || ravlex::StringToUtf8(m_Scenario) != "built-in font")
        return;
    TavixEngine::Rect where;
    where.Construct(4.0f, 4.0f, 120.0f, 24.0f);
    TavixEngine::GUI::LabelText(where, ravlex::StringNew("Label"));
    // OnGUI can run several times in a frame, so the counter keeps this to one line. It follows
    // the label call and so shows that the call returned.
    if (++m_GUICalls == 1)
        LogLine("first OnGUI drew its label");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::LoadDestroyer, "Assembly-CSharp.dll", "E2E", "LoadDestroyer")
{
    using T = e2e_scripts::LoadDestroyer;
    b.Parent<TavixEngine::ScriptableObject>();
    b.Field("m_InOnEnable", &T::m_InOnEnable);
    b.Method("Awake", &T::Awake);
    b.Method("OnEnable", &T::OnEnable);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::LoadDestructionProbe, "Assembly-CSharp.dll", "E2E", "LoadDestructionProbe")
{
    using T = e2e_scripts::LoadDestructionProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Scenario", &T::m_Scenario);
    b.Field("m_Frame", &T::m_Frame, ravlex::FieldAttributes::Private);
    b.Field("m_GUICalls", &T::m_GUICalls, ravlex::FieldAttributes::Private);
    b.Method("Awake", &T::Awake);
    b.Method("Start", &T::Start);
    b.Method("Update", &T::Update);
    b.Method("OnGUI", &T::OnGUI);
}
