// TextTapProbe: a tap changes one toolkit text.
#include "tests/e2e/sprite_probe/TextTapProbe.h"

#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"

#include "kits/ravlex/String.h"

namespace e2e_scripts {

// The target is tested again for each touch, since it may be missing or destroyed; then the touch
// is passed over without a log line. Repeated taps set the same text again and log again.
void TextTapProbe::Update()
{
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        if (TavixEngine::Input::GetTouch(i).m_Phase != TavixEngine::Began || !TavixEngine::Alive(m_Target))
            continue;
        m_Target->ChangeText(m_NewText);
        // The rebuild must come before the log, which reads the count of characters drawn from the
        // new text.
        m_Target->RebuildMesh();
        TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("TextTap: "), m_Target->CurrentText(),
                                                      ravlex::StringNew(" drawn "),
                                                      ravlex::Int32ToString(m_Target->DrawnCharacterCount())}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TextTapProbe, "Assembly-CSharp.dll", "E2E", "TextTapProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Target, m_NewText);
}
