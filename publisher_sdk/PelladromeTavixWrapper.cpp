// PelladromeTavixWrapper: the wrapper's state (main thread only, so without a lock), its entry points and its
// reactions to the SDK's events.
#include "publisher_sdk/PelladromeTavixWrapper.h"

#include "publisher_sdk/PelkAnalytics.h"

#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkServices.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ios/Device.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/Image.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Window.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace pelk
{
namespace
{
// Links the game's scripts to the SDK through one main-thread state. Initialize makes the wrapper,
// starts the SDK, registers the wrapper as event listener and tags the portal button; until it has
// run, the calls that need the SDK instance return defaults or do nothing. SDK events run the
// wrapper's reactions, which hide or show the button, switch the audio session and pause the game,
// and are then forwarded to the script object named by SetEventListener. With such a listener set,
// the opening reaction is parked until ConfirmMessageReceived runs it.
struct WrapperState
{
    // The owning reference. Callbacks given out hold only weak ones, so replacing or clearing this
    // turns the earlier callbacks into no-ops.
    std::shared_ptr<PelladromeTavixWrapper> sharedWrapper;
    // Both names stay empty until SetEventListener, which fills them together.
    std::optional<std::string> listenerObjectName;
    std::optional<std::string> listenerMethodName;
    TavixPortalFlags flags;
    bool apiReady = false;
    // At most one opening reaction waits here; empty means nothing to confirm.
    std::function<void()> pendingOpeningCallback;
    std::shared_ptr<PelkButton> portalButton;
    // The position as the scripts gave it, before scaling. It is read when showButton adds the
    // button, so a change does not move a button already in the window.
    int32_t buttonX = 0;
    int32_t buttonY = 0;
    // While off, neither the portal events nor the scripts' show and hide calls touch the button.
    bool nativeButton = true;
};

WrapperState s_State;
// Kept apart from the main-thread state and atomic, so it can be exchanged from another thread;
// each use loads it once and tests that copy for null.
std::atomic<ScriptMessageSender> s_Sender{nullptr};

// Looks the class up afresh on each call and answers null when it is not registered or has no
// make. The cast is unchecked: whatever is registered under this name must answer a
// TavixUtilsClass.
const TavixUtilsClass* TavixUtils()
{
    const ioskit::ClassEntry* entry = ioskit::ClassFromString(kTavixUtilsClassName);
    return entry != nullptr && entry->make ? static_cast<const TavixUtilsClass*>(entry->make()) : nullptr;
}

// Tests presence, not content: empty names still count as a listener.
bool WrapperListenerSet()
{
    return s_State.listenerObjectName.has_value() && s_State.listenerMethodName.has_value();
}
}

// Null stops the forwarding to scripts; the wrapper's own reactions to events go on.
void setScriptMessageSender(ScriptMessageSender sender)
{
    s_Sender.store(sender);
}

void PelladromeTavixWrapper::tavixPause(bool paused)
{
    const TavixUtilsClass* utils = TavixUtils();
    if (utils == nullptr)
        PELK_WRAPPER_WARN("%s", kTavixUtilsMissingLog);
    else if (!utils->tavixPause)
        PELK_WRAPPER_WARN("%s", kTavixPauseMissingLog);
    else
        utils->tavixPause(paused);
}

void PelladromeTavixWrapper::tavixSetAudioSessionActive(bool active)
{
    const TavixUtilsClass* utils = TavixUtils();
    if (utils == nullptr)
        PELK_WRAPPER_WARN("%s", kTavixUtilsMissingLog);
    else if (!utils->tavixSetAudioSessionActive)
        PELK_WRAPPER_WARN("%s", kTavixAudioMissingLog);
    else
        utils->tavixSetAudioSessionActive(active);
}

ioskit::Window* PelladromeTavixWrapper::tavixWindow() const
{
    return ioskit::Window::KeyWindow();
}

// Places the button and adds it to the key window; does nothing without a window or before
// Initialize has fetched the button.
void PelladromeTavixWrapper::showButton()
{
    ioskit::Window* window = tavixWindow();
    const std::shared_ptr<PelkButton> button = s_State.portalButton;
    if (window == nullptr || button == nullptr)
        return;
    // The tag is how a button already in the window is recognised, so Initialize must have set it
    // before this runs.
    if (window->ViewWithTag(button->Tag()) != nullptr)
    {
        PELK_WRAPPER_DEBUG("Already added the button to the window");
        return;
    }
    const ioskit::Rect screen = ioskit::Screen::Main().Bounds();
    const double width = screen.size.width;
    const double height = screen.size.height;
    // Done before the frame is read below, so the placement uses the size the button has after
    // this call.
    PelkMobile::shared().orientButtonToScreen();
    int32_t x = s_State.buttonX;
    int32_t y = s_State.buttonY;
    if (s_State.flags.scaleButtonPosition)
    {
        // Scales from the reference screen to this one: an x of half the reference width lands at
        // half the real width. The product is a double and the fraction is cut, so 106.67 becomes
        // 106.
        x = static_cast<int32_t>(std::trunc(width * x / TavixWrapper::kReferenceWidth));
        y = static_cast<int32_t>(std::trunc(height * y / TavixWrapper::kReferenceHeight));
    }
    const ioskit::Rect frame = button->Frame();
    double left = x;
    // Below the first system with the newer placement the window does not turn with the interface: the button is
    // measured from the other edge. Exactly 1140.11 rounds down to 1140, below it.
    if (std::floor(ioskit::Device::Current().FoundationVersionNumber()) < TavixWrapper::kFoundationVersionIOS8)
    {
        x = static_cast<int32_t>(std::trunc(width - x));
        // With a width of 320, an x of 20 and a frame height of 50, x becomes 300 and the left
        // edge 250. The log below reports the 300, not the frame's edge.
        left = x - frame.size.height;
    }
    button->SetFrame(ioskit::MakeRect(left, y, frame.size.width, frame.size.height));
    PELK_WRAPPER_DEBUG("setting translated button position %d %d", x, y);
    window->AddSubview(button);
    window->BringSubviewToFront(button.get());
}

// The same tag test as in showButton makes a repeated call harmless; the log line is also reached
// when there is no window or no button.
void PelladromeTavixWrapper::hideButton()
{
    ioskit::Window* window = tavixWindow();
    const std::shared_ptr<PelkButton> button = s_State.portalButton;
    if (window != nullptr && button != nullptr && window->ViewWithTag(button->Tag()) != nullptr)
        button->RemoveFromSuperview();
    else
        PELK_WRAPPER_DEBUG("Already removed the button from the window");
}

void PelladromeTavixWrapper::webViewOpening()
{
    PELK_WRAPPER_DEBUG("%s", kWebViewOpenedLog);
    if (s_State.nativeButton && s_State.sharedWrapper)
        s_State.sharedWrapper->hideButton();
    if (s_State.flags.manageAudioSession)
        tavixSetAudioSessionActive(false);
    if (s_State.flags.pauseWhilePortalOpen)
        tavixPause(true);
}

// Mirrors webViewOpening under the same flags. The audio session is active again before the game
// resumes.
void PelladromeTavixWrapper::webViewClosing()
{
    PELK_WRAPPER_DEBUG("%s", kWebViewClosedLog);
    if (s_State.nativeButton && s_State.sharedWrapper)
        s_State.sharedWrapper->showButton();
    if (s_State.flags.manageAudioSession)
        tavixSetAudioSessionActive(true);
    if (s_State.flags.pauseWhilePortalOpen)
        tavixPause(false);
}

// Reacts first and forwards afterwards. An event without a reaction here is still forwarded.
void PelladromeTavixWrapper::onPelladromeApiEvent(const std::string& event)
{
    if (event == PELK_API_EVENT_READY)
    {
        PELK_WRAPPER_DEBUG("%s", kWrapperReadyLog);
        s_State.apiReady = true;
    }
    else if (event == PELK_API_EVENT_OPENING_PELLADROME)
    {
        if (WrapperListenerSet())
        {
            // The scripts see the event first; their confirmation runs the reaction, replacing any unrun one.
            std::weak_ptr<PelladromeTavixWrapper> wrapper = s_State.sharedWrapper;
            // Stored before the event is sent below, so a script that confirms from inside the
            // sender's call already finds it. The weak reference makes it do nothing once the
            // wrapper has been replaced.
            s_State.pendingOpeningCallback = [wrapper] {
                if (const std::shared_ptr<PelladromeTavixWrapper> held = wrapper.lock())
                    held->webViewOpening();
            };
        }
        else
            webViewOpening();
    }
    else if (event == PELK_API_EVENT_CLOSED_PELLADROME)
        webViewClosing();
    if (!WrapperListenerSet())
        return;
    PELK_WRAPPER_DEBUG(kForwardingEventLog, event.c_str());
    // The three pointers belong to the state and the event, so a sender that needs them after its
    // call must copy the texts.
    if (const ScriptMessageSender sender = s_Sender.load())
        sender(s_State.listenerObjectName->c_str(), s_State.listenerMethodName->c_str(), event.c_str());
}

namespace TavixWrapper
{
// Registers with the analytics object directly, so it needs no SDK instance.
void SetMessagingButtonCallback(const char* objectName, const char* methodName)
{
    const std::string object = objectName != nullptr ? objectName : "";
    const std::string method = methodName != nullptr ? methodName : "";
    PELK_WRAPPER_DEBUG(kMessagingButtonCallbackLog, object.c_str(), method.c_str());
    // The names are captured as copies because the caller's pointers need not outlive this call.
    // The sender is loaded at each action, so one set later is still used.
    PelkAnalytics::shared().setMessagingButtonCallback([object, method](const std::string& action) {
        PELK_WRAPPER_DEBUG(kMessagingButtonActionLog, action.c_str());
        if (const ScriptMessageSender sender = s_Sender.load())
            sender(object.c_str(), method.c_str(), action.c_str());
    });
}

// Call on the main thread. A repeated call makes a new wrapper and listener, although the SDK
// itself ignores a second initialisation.
void Initialize(int64_t gameId, const char* apiKey, const PelkTavixSettings* settings)
{
    s_State.sharedWrapper = std::make_shared<PelladromeTavixWrapper>();
    const std::string key = tavixText(apiKey);
    TavixSettingsConversion converted = convertTavixSettings(settings);
    // Set before the SDK starts, so the first portal event already sees them. Null settings leave
    // the earlier flags in place.
    if (settings != nullptr)
        s_State.flags = converted.flags;
    PelladromeAPI::initialize(gameId, key, converted.settings);
    // There is no instance when the settings turn the SDK off; then no listener is set and the
    // button stays null, which showButton and hideButton accept.
    if (PelladromeAPI* api = PelladromeAPI::instance())
    {
        std::weak_ptr<PelladromeTavixWrapper> wrapper = s_State.sharedWrapper;
        api->setApiEventListener([wrapper](const std::string& event) {
            if (const std::shared_ptr<PelladromeTavixWrapper> held = wrapper.lock())
                held->onPelladromeApiEvent(event);
        });
        s_State.portalButton = api->mobile().getButton();
        s_State.portalButton->SetTag(kPortalButtonTag);
    }
}

// Replaces both names at once. From then on the opening reaction waits for a confirmation instead
// of running directly.
void SetEventListener(const char* objectName, const char* methodName)
{
    const std::string object = tavixText(objectName);
    const std::string method = tavixText(methodName);
    PELK_WRAPPER_DEBUG(kSetEventListenerLog, object.c_str(), method.c_str());
    s_State.listenerObjectName = object;
    s_State.listenerMethodName = method;
}

// The message is only logged; any confirmation releases the waiting reaction, whatever its text.
void ConfirmMessageReceived(const char* message)
{
    PELK_WRAPPER_DEBUG(kConfirmMessageLog, tavixText(message).c_str());
    if (!s_State.pendingOpeningCallback)
        return;
    PELK_WRAPPER_DEBUG("%s", kRunningCallbackLog);
    std::function<void()> callback;
    // Taken out before it runs, so it runs once, a second confirmation finds nothing, and a
    // reaction parked during the call is not wiped afterwards.
    callback.swap(s_State.pendingOpeningCallback);
    callback();
}

// Follows the ready event's delivery to the wrapper, so it can turn true later than the SDK's own
// ready state.
bool IsApiReady()
{
    return s_State.apiReady;
}

namespace
{
// The copy comes from strdup and the receiver must free it. An absent text gives null, an empty
// one a non-null empty string.
char* WrapperHeapCopy(const std::optional<std::string>& text)
{
    return text ? strdup(text->c_str()) : nullptr;
}

// Null before initialisation or with the SDK turned off; the getters below then answer null, false
// or 0.
PelkServices* WrapperServices()
{
    PelladromeAPI* api = PelladromeAPI::instance();
    return api != nullptr ? &api->services() : nullptr;
}
}

// Null means either no SDK instance or no username; the caller cannot tell them apart.
char* GetUsername()
{
    PELK_WRAPPER_DEBUG("%s", kGettingUsernameLog);
    const PelkServices* services = WrapperServices();
    return services != nullptr ? WrapperHeapCopy(services->getUsername()) : nullptr;
}

// False without an instance too, so it does not prove that a registered user is signed in.
bool IsGuest()
{
    PELK_WRAPPER_DEBUG("%s", kCheckingGuestLog);
    const PelkServices* services = WrapperServices();
    return services != nullptr && services->isGuest();
}

bool HasPelkPlus()
{
    const PelkServices* services = WrapperServices();
    return services != nullptr && services->hasPelkPlus();
}

int32_t GetNotificationCount()
{
    const PelkServices* services = WrapperServices();
    return services != nullptr ? services->getNotificationCount() : 0;
}

bool HasUnreadGuildMessages()
{
    const PelkServices* services = WrapperServices();
    return services != nullptr && services->hasUnreadGuildMessages();
}

int64_t GetUserId()
{
    PELK_WRAPPER_DEBUG("%s", kGettingUserIdLog);
    const PelkServices* services = WrapperServices();
    return services != nullptr ? services->getUserId() : 0;
}

char* GetGameAuthToken()
{
    PELK_WRAPPER_DEBUG("%s", kGettingAuthTokenLog);
    const PelkServices* services = WrapperServices();
    return services != nullptr ? WrapperHeapCopy(services->getGameAuthToken()) : nullptr;
}

void SetCharacterToken(const char* token)
{
    // A null token is the empty text, never the text "(null)".
    if (PelkServices* services = WrapperServices())
        services->setCharacterToken(std::string(token != nullptr ? token : ""));
}

void SubmitStat(const char* name, int64_t value)
{
    const std::string text = name != nullptr ? name : "";
    PELK_WRAPPER_DEBUG(kStatFromTavixLog, text.c_str(), static_cast<long long>(value));
    // The statistics service is not reached through the instance, so the check stands here: a
    // value submitted without an instance is logged and dropped, not kept for later.
    if (PelladromeAPI::instance() != nullptr)
        PelkStatServices().submit(text, value);
}

namespace
{
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// Keeps null apart from the empty text, which Text merges; used for the arguments that may be left
// out.
std::optional<std::string> OptionalText(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}
}

// The purchase calls go to the analytics object without asking for an SDK instance. The fields are
// passed on as unparsed text.
void StartPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson)
{
    PELK_WRAPPER_DEBUG(kStartPurchaseLog, Text(productId).c_str(), quantity);
    PelkAnalytics::shared().startPurchaseJson(Text(productId), quantity, OptionalText(fieldsJson));
}

void FinishPurchaseEvent(const char* resultCode, const char* transactionId, const char* fieldsJson)
{
    PELK_WRAPPER_DEBUG(kFinishPurchaseLog, Text(transactionId).c_str(), Text(resultCode).c_str());
    PelkAnalytics::shared().finishPurchaseJson(Text(resultCode), Text(transactionId), OptionalText(fieldsJson));
}

void FinishPurchaseEventWithReceipt(const char* resultCode, const char* productId, const char* receipt,
                                    const char* fieldsJson)
{
    // Shares the log format of FinishPurchaseEvent, with the product in the transaction's place.
    PELK_WRAPPER_DEBUG(kFinishPurchaseLog, Text(productId).c_str(), Text(resultCode).c_str());
    PelkAnalytics::shared().finishPurchaseWithProductIdJson(Text(resultCode), Text(productId), OptionalText(receipt),
                                                            OptionalText(fieldsJson));
}

void TrackPurchaseEvent(const char* productId, int32_t quantity, const char* fieldsJson)
{
    PELK_WRAPPER_DEBUG(kTrackPurchaseLog, Text(productId).c_str(), quantity);
    PelkAnalytics::shared().trackPurchaseJson(Text(productId), quantity, OptionalText(fieldsJson));
}

void OpenPelladrome(const char* target)
{
    PELK_WRAPPER_DEBUG("_OpenPelladrome");
    if (PelladromeAPI* api = PelladromeAPI::instance())
        api->mobile().openPelladromeWindow(Text(target));
    PELK_WRAPPER_DEBUG("-> complete.");
}

void ClosePelladrome()
{
    PELK_WRAPPER_DEBUG("_ClosePelladrome");
    if (PelladromeAPI* api = PelladromeAPI::instance())
        api->mobile().closePelladromeWindow();
}

void ShowButton()
{
    PELK_WRAPPER_DEBUG("API: show button");
    if (s_State.nativeButton && s_State.sharedWrapper)
        s_State.sharedWrapper->showButton();
}

void HideButton()
{
    PELK_WRAPPER_DEBUG("API: hide button");
    if (s_State.nativeButton && s_State.sharedWrapper)
        s_State.sharedWrapper->hideButton();
}

// Only flips the switch: a button already in the window stays, and HideButton no longer reaches
// it, so hide it before switching off.
void SetNativeButton(bool flag)
{
    PELK_WRAPPER_DEBUG("API: set native %d", flag ? 1 : 0);
    s_State.nativeButton = flag;
}

void SetButtonX(int32_t x)
{
    PELK_WRAPPER_DEBUG("API: set x %d", x);
    s_State.buttonX = x;
}

void SetButtonY(int32_t y)
{
    PELK_WRAPPER_DEBUG("API: set y %d", y);
    s_State.buttonY = y;
}

void SetButtonSize(int32_t size)
{
    // The native button keeps the size it was made with.
    PELK_WRAPPER_DEBUG("API: set size %d", size);
}

// Writes the button's normal image as a PNG into the documents folder and answers the path, which
// the caller must free. The path comes back even when nothing could be written.
char* RenderButtonImage()
{
    PELK_WRAPPER_DEBUG("rendering Pelk button in Tavix");
    const std::shared_ptr<ioskit::Image> image =
        s_State.portalButton ? s_State.portalButton->BackgroundImageForState(ioskit::kControlStateNormal) : nullptr;
    const std::vector<uint8_t> png = image ? image->PNGRepresentation() : std::vector<uint8_t>();
    const std::vector<std::string> folders =
        ioskit::SearchPathForDirectories(ioskit::SearchPathDirectory::Documents, true);
    const std::string path = (folders.empty() ? ioskit::HomeFolder() + "/Documents" : folders.front()) + "/pelk.png";
    PELK_WRAPPER_DEBUG("filePath %s", path.c_str());
    // Without an image nothing is written: the scripts' read of the path fails as for any missing file.
    if (!png.empty() && !ioskit::WriteFileAtomically(path, std::string(png.begin(), png.end())))
        PELK_WRAPPER_WARN("could not write %s", path.c_str());
    return strdup(path.c_str());
}

TavixPortalFlags portalFlags()
{
    return s_State.flags;
}

bool nativeButton()
{
    return s_State.nativeButton;
}

// Null until Initialize has run with an SDK instance.
std::shared_ptr<PelkButton> portalButton()
{
    return s_State.portalButton;
}

bool hasPendingOpeningCallback()
{
    return static_cast<bool>(s_State.pendingOpeningCallback);
}

// Dropping the wrapper silences the listener given to the SDK. The messaging-button callback is
// not removed here; without a sender it only logs.
void resetForTesting()
{
    s_State = WrapperState{};
    s_Sender.store(nullptr);
}
}
}
