// TweenFadeProbe: the overlay made by its no-argument form, the fade in its table form with the linear easing.
#include "tests/e2e/tween_probe/TweenFadeProbe.h"
#include "tests/e2e/tween_probe/ProbeArgs.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/GUIElement.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

void TweenFadeProbe::Start()
{
    // The returned object serves only for the yes or no in the log; later frames reach the overlay
    // through TweenEngine::CameraFade. The overlay is made first because the fade call below is
    // given no target object.
    TavixEngine::GameObject* overlay = game::TweenEngine::CreateFadeOverlay();
    LogLine("TweenFade: ", {Text("created "), Text(overlay != nullptr ? "yes" : "no"), Text(" time "),
                            Number(TavixEngine::Time::get_time())});
    // The alpha is boxed because the table holds object references, and it travels under the key
    // Amount.
    game::TweenEngine::TweenCameraFadeTo(LinearArgs("Amount", ravlex::BoxValue(m_Alpha), m_Duration));
}

void TweenFadeProbe::LateUpdate()
{
    m_Frame = m_Frame + 1;
    // CameraFade is looked up anew in each frame, and its texture is downcast unchecked, so the
    // overlay must carry a GUITexture.
    auto* shown =
        static_cast<TavixEngine::GUITexture*>(ravlex::NullCheck(game::TweenEngine::CameraFade)->get_guiTexture());
    const TavixEngine::Color c = ravlex::NullCheck(shown)->GetColor();
    // The tween count stands beside the colour, so the log shows in which frame the fade ended and
    // which colour it left.
    LogLine("TweenFade: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" dt "),
                            Number(TavixEngine::Time::get_deltaTime()), Text(" time "),
                            Number(TavixEngine::Time::get_time()), Text(" colour ("), Number(c.r), Text(", "),
                            Number(c.g), Text(", "), Number(c.b), Text(", "), Number(c.a), Text(") tweens "),
                            Number(static_cast<float>(game::TweenEngine::Count(game::TweenEngine::CameraFade)))});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenFadeProbe, "Assembly-CSharp.dll", "E2E", "TweenFadeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Alpha, m_Duration);
    // Running state, registered as private, unlike the two fields that set up the fade.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
