// PelladromeTavixWrapper: the engine wrapper's core: its state, the initialisation from the scripts' settings
// record, the script listener, and the SDK event listener that pauses the engine and switches its audio around the
// portal and forwards every SDK event to the script object the game named. Main thread only.
#pragma once

#include "publisher_sdk/PelkTavixSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ioskit
{
class Window;
}

namespace pelk
{
class PelkButton;

// How the wrapper sends a native-to-script message; the application shell installs the engine's queue.
using ScriptMessageSender = void (*)(const char* objectName, const char* methodName, const char* text);
void setScriptMessageSender(ScriptMessageSender sender);

// The game project's engine utilities, looked up by name in the host's class table: a registered entry's make
// answers this; an empty operation is one the class does not answer.
struct TavixUtilsClass
{
    std::function<void(bool paused)> tavixPause;
    std::function<void(bool active)> tavixSetAudioSessionActive;
};

class PelladromeTavixWrapper
{
public:
    void tavixPause(bool paused);
    void tavixSetAudioSessionActive(bool active);
    // The shared application's key window, where the native button goes; null while there is none.
    ioskit::Window* tavixWindow() const;
    // Places the native button on the key window (reference units scaled to the screen when asked, the older
    // systems' rule below Foundation 1140.11) and brings it to the front; once only.
    void showButton();
    void hideButton();
    void webViewOpening();
    void webViewClosing();
    // The SDK's listener: the event's own reaction, then the forwarding to the script listener when one is set.
    void onPelladromeApiEvent(const std::string& event);
};

namespace TavixWrapper
{
// The entry points the scripts call by name. A null text is the empty text.
void Initialize(int64_t gameId, const char* apiKey, const PelkTavixSettings* settings);
void SetEventListener(const char* objectName, const char* methodName);
// Hands analytics a callable that sends each in-app button action to the object's method as a script message.
void SetMessagingButtonCallback(const char* objectName, const char* methodName);
void ConfirmMessageReceived(const char* message);
bool IsApiReady();
// The user services' answers; before initialisation none, as the core API has no instance to ask. Texts are fresh
// heap copies (null for none) the caller frees; a null character token is the empty text.
char* GetUsername();
bool IsGuest();
bool HasPelkPlus();
int32_t GetNotificationCount();
bool HasUnreadGuildMessages();
int64_t GetUserId();
char* GetGameAuthToken();
void SetCharacterToken(const char* token);
// The statistic's whole value goes to the statistics service; a null name is the empty text.
void SubmitStat(const char* name, int64_t value);
// The purchase reports: a line each, then analytics with the fields' JSON (null texts are empty).
void StartPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson);
void FinishPurchaseEvent(const char* resultCode, const char* transactionId, const char* fieldsJson);
void FinishPurchaseEventWithReceipt(const char* resultCode, const char* productId, const char* receipt,
                                    const char* fieldsJson);
void TrackPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson);
// The portal and the native button. A null target is the empty text.
void OpenPelladrome(const char* target);
void ClosePelladrome();
void ShowButton();
void HideButton();
void SetNativeButton(bool flag);
void SetButtonX(int32_t x);
void SetButtonY(int32_t y);
void SetButtonSize(int32_t size);
// Writes the button's normal image as PNG to "pelk.png" in Documents (atomically) and answers a heap copy of the
// path the caller frees.
char* RenderButtonImage();
// The view tag the portal button carries on the window.
constexpr int64_t kPortalButtonTag = 444;
// The reference size the button's position is given in when it is scaled.
constexpr double kReferenceWidth = 768.0;
constexpr double kReferenceHeight = 1024.0;
// The Foundation version number of the first system with the newer placement.
constexpr double kFoundationVersionIOS8 = 1140.11;

// What the tests read of the wrapper's state.
TavixPortalFlags portalFlags();
bool nativeButton();
// The portal button taken at initialisation; none before.
std::shared_ptr<PelkButton> portalButton();
bool hasPendingOpeningCallback();
// Forgets the wrapper and its state, as a fresh process has them.
void resetForTesting();
}
}
