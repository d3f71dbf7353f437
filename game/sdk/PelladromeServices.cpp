// PelladromeUserServices, PelladromeStats and PelladromePortal: the signed-in player (nothing asked of the native
// side before the SDK is ready), statistics, and the portal with its button, whose values the service keeps for its
// getters and the engine-drawn button.
#include "game/sdk/PelladromeScriptApi.h"

#include "game/names/SdkNames.h"

#include "scripting/script/Object.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Texture.h"

namespace game {

namespace {

// Serves the game's questions about the player, its statistics and its portal commands by passing
// them to the native bridge of the API object each service points to. The player getters first
// check readiness and give a fixed fallback with a warning when it fails; the setters and commands
// go straight through. The portal stores each button value before forwarding it, so its getters
// and rectangle work without asking the native side. The services need an API object whose bridge
// is set, which Initialize arranges.
PelladromeNativeBridge* ServiceBridge(PelladromeScriptApi* api)
{
    return api->nativeBridge;
}

// Ready, or the warning of the getter's group.
bool Ready(PelladromeScriptApi* api, const char* notReadyWarning)
{
    if (api->IsReady())
        return true;
    // There is no once-only flag here: a getter polled before the SDK is ready logs a warning on
    // each call.
    PelladromeScriptApi::LogWarning(notReadyWarning);
    return false;
}

// The engine-drawn button's reference screen.
constexpr int32_t kReferenceWidth = 1024;
// Vertical positions scale by this height; horizontal positions and the button's side scale by the
// width.
constexpr int32_t kReferenceHeight = 768;
} // namespace

// Before readiness the player counts as a guest, so the game does not take an unknown player for a
// signed-in one.
bool PelladromeUserServices::IsGuest()
{
    return Ready(api, names::UserNotReadyWarning) ? ServiceBridge(api)->IsGuest() : true;
}

// Answers null, not the empty text, while the SDK is not ready; callers have to allow for it.
// GetGameAuthToken does the same.
ravlex::String* PelladromeUserServices::GetUsername()
{
    return Ready(api, names::UserNotReadyWarning) ? ServiceBridge(api)->GetUsername() : nullptr;
}

ravlex::String* PelladromeUserServices::GetGameAuthToken()
{
    return Ready(api, names::UserNotReadyWarning) ? ServiceBridge(api)->GetGameAuthToken() : nullptr;
}

// While not ready the answer is -1, which keeps it distinct from an id of 0.
int64_t PelladromeUserServices::GetUserId()
{
    return Ready(api, names::UserNotReadyWarning) ? ServiceBridge(api)->GetUserId() : -1;
}

// The && stops at a failed readiness check, so the bridge is not asked and the answer is false.
// This getter and the next two share a warning of their own.
bool PelladromeUserServices::HasPelkPlus()
{
    return Ready(api, names::UserStatusNotReadyWarning) && ServiceBridge(api)->HasPelkPlus();
}

// A 0 can mean no notifications or not ready yet; only the warning tells them apart.
int32_t PelladromeUserServices::GetNotificationCount()
{
    return Ready(api, names::UserStatusNotReadyWarning) ? ServiceBridge(api)->GetNotificationCount() : 0;
}

bool PelladromeUserServices::HasUnreadGuildMessages()
{
    return Ready(api, names::UserStatusNotReadyWarning) && ServiceBridge(api)->HasUnreadGuildMessages();
}

// No readiness check, unlike the getters: the token is handed to the bridge at once.
void PelladromeUserServices::SetCharacterToken(ravlex::String* token)
{
    ServiceBridge(api)->SetCharacterToken(token);
}

// The log text is built on each call, even with debug logging off; the value is submitted either
// way.
void PelladromeStats::Submit(ravlex::String* name, int64_t value)
{
    PelladromeScriptApi::Log(ravlex::StringConcat({ravlex::StringNew(names::SubmitStatLog), name,
                                                   ravlex::StringNew(names::SubmitStatValueInfix),
                                                   ravlex::Int64ToString(value)}));
    ServiceBridge(api)->SubmitStat(name, value);
}

// The flag records the last request, not what the native side really shows. It starts as hidden,
// so a new portal reports a hidden button until this is called.
void PelladromePortal::ShowButton()
{
    buttonHidden = false;
    ServiceBridge(api)->ShowButton();
}

void PelladromePortal::HideButton()
{
    buttonHidden = true;
    ServiceBridge(api)->HideButton();
}

// The value is kept as given, without a range check, and the bridge receives it unscaled; only
// GetButtonRect converts it.
void PelladromePortal::SetButtonX(int32_t x)
{
    buttonX = x;
    ServiceBridge(api)->SetButtonX(x);
}

void PelladromePortal::SetButtonY(int32_t y)
{
    buttonY = y;
    ServiceBridge(api)->SetButtonY(y);
}

void PelladromePortal::SetButtonSize(int32_t size)
{
    buttonSize = size;
    ServiceBridge(api)->SetButtonSize(size);
}

void PelladromePortal::SetNativeButton(bool flag)
{
    nativeButton = flag;
    ServiceBridge(api)->SetNativeButton(flag);
}

// Shares the path of OpenPortalTo, passing an empty text rather than null as the target.
void PelladromePortal::OpenPortal()
{
    OpenPortalTo(ravlex::StringEmpty());
}

void PelladromePortal::OpenPortalTo(ravlex::String* target)
{
    ServiceBridge(api)->OpenPelladrome(target);
}

void PelladromePortal::ClosePortal()
{
    ServiceBridge(api)->ClosePelladrome();
}

// Places the engine-drawn button. On a 2048 by 1536 screen, position 100, 50 and size 64 give x =
// 2048 * 100 / 1024 = 200, y = 1536 * 50 / 768 = 100 and a side of 2048 * 64 / 1024 = 128.
TavixEngine::Rect PelladromePortal::GetButtonRect()
{
    TavixEngine::Rect rect;
    // Without scaling, the stored numbers are used directly as the rectangle.
    if (!scaledRect) {
        rect.Construct(static_cast<float>(buttonX), static_cast<float>(buttonY), static_cast<float>(buttonSize),
                       static_cast<float>(buttonSize));
        return rect;
    }
    // 32-bit integer arithmetic, truncating toward zero like the script language.
    const int32_t width = TavixEngine::Screen::get_width();
    const int32_t height = TavixEngine::Screen::get_height();
    // Multiplying as unsigned makes an overflow wrap instead of being undefined in C++. The cast
    // back to signed must come before the division so that negative positions work: width 1136 and
    // x -5 give -5680 / 1024 = -5, the fraction dropped toward zero.
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(buttonX)) /
                      kReferenceWidth;
    const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(height) * static_cast<uint32_t>(buttonY)) /
                      kReferenceHeight;
    // The side comes from the width alone and serves for both dimensions, so the button stays
    // square whatever the screen's proportions.
    const int32_t side = static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(buttonSize)) /
                         kReferenceWidth;
    rect.Construct(static_cast<float>(x), static_cast<float>(y), static_cast<float>(side), static_cast<float>(side));
    return rect;
}

TavixEngine::Texture2D* PelladromePortal::GetButtonTexture()
{
    // A texture the engine has destroyed can leave a non-null pointer behind, so a null check
    // would not do. While the texture lives it is reused; otherwise a new one is rendered at the
    // current buttonSize.
    if (TavixEngine::Alive(buttonTexture))
        return buttonTexture;
    TavixEngine::Texture2D* texture = ServiceBridge(api)->RenderButtonImage(buttonSize);
    buttonTexture = texture;
    return texture;
}

// Goes through the analytics service instead of the bridge, so purchases reported from the portal
// take the same route as those reported there.
void PelladromePortal::TrackPurchase(ravlex::String* productId, int32_t quantity)
{
    api->analytics->TrackPurchase(productId, quantity);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PelladromeUserServices, "Assembly-CSharp.dll", "TavixGame", "PelladromeUserServices")
{
    using U = game::PelladromeUserServices;
    b.Field("api", &U::api);
    b.Method("IsGuest", &U::IsGuest);
    b.Method("GetUsername", &U::GetUsername);
    b.Method("GetGameAuthToken", &U::GetGameAuthToken);
    b.Method("GetUserId", &U::GetUserId);
    b.Method("HasPelkPlus", &U::HasPelkPlus);
    b.Method("GetNotificationCount", &U::GetNotificationCount);
    b.Method("HasUnreadGuildMessages", &U::HasUnreadGuildMessages);
    b.Method("SetCharacterToken", &U::SetCharacterToken);
}

RAVLEX_DEFINE_CLASS(game::PelladromeStats, "Assembly-CSharp.dll", "TavixGame", "PelladromeStats")
{
    b.Field("api", &game::PelladromeStats::api);
    b.Method("Submit", &game::PelladromeStats::Submit);
}

RAVLEX_DEFINE_CLASS(game::PelladromePortal, "Assembly-CSharp.dll", "TavixGame", "PelladromePortal")
{
    using P = game::PelladromePortal;
    b.Field("api", &P::api);
    b.Field("buttonHidden", &P::buttonHidden);
    b.Field("nativeButton", &P::nativeButton);
    b.Field("scaledRect", &P::scaledRect);
    b.Field("buttonX", &P::buttonX);
    b.Field("buttonY", &P::buttonY);
    b.Field("buttonSize", &P::buttonSize);
    b.Field("buttonTexture", &P::buttonTexture);
    b.Method("ShowButton", &P::ShowButton);
    b.Method("HideButton", &P::HideButton);
    b.Method("SetButtonX", &P::SetButtonX);
    b.Method("SetButtonY", &P::SetButtonY);
    b.Method("SetButtonSize", &P::SetButtonSize);
    b.Method("SetNativeButton", &P::SetNativeButton);
    b.Method("IsButtonHidden", &P::IsButtonHidden);
    b.Method("IsNativeButton", &P::IsNativeButton);
    b.Method("OpenPortal", &P::OpenPortal);
    // Both forms carry the same runtime name and differ only in their parameters, as overloads do
    // in the script language; the C++ side needs two names.
    b.Method("OpenPortal", &P::OpenPortalTo);
    b.Method("ClosePortal", &P::ClosePortal);
    b.Method("GetButtonRect", &P::GetButtonRect);
    b.Method("GetButtonTexture", &P::GetButtonTexture);
    b.Method("TrackPurchase", &P::TrackPurchase);
}
