// SplashScreen: the launch artwork that covers the window from its creation until the game UI shows, in its
// own root controller, matched to device, screen size, scale and orientation.
#include "shell/SplashScreen.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/Nib.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Window.h"
#include "player/iPhoneUtilities.h"
#include "shell/StatusBarAnswers.h"

#include <cmath>
#include <numbers>

namespace
{
// Covers the window with launch artwork and removes it again. ShowSplashScreen stores a controller
// in s_Splash and calls its Create, which reads the flags, builds the view, has it load a nib or
// an image, and turns it with ApplySplashTransform. The order matters, since Create hands the
// stored controller to the window and the view reads the stored flags. On rotation, a rotating
// splash picks new artwork while a fixed one has its transform worked out again. HideSplashScreen
// releases view and controller but leaves the flags readable.
struct SplashState
{
    std::shared_ptr<SplashScreen> view;
    std::shared_ptr<SplashScreenController> controller;
    SplashFlags flags;
};

SplashState s_Splash;
// Replaceable through SetLaunchStoryboardNameSource; ReadSplashFlags treats a null source as no
// storyboard.
LaunchStoryboardNameSource s_LaunchStoryboardNameSource = &ReadLaunchStoryboardName;

bool IsPad()
{
    // Every idiom other than Phone counts as a pad.
    return ioskit::Device::Current().UserInterfaceIdiom() != ioskit::DeviceIdiom::Phone;
}

// Interface orientations 1-4 keep their number; anything else counts as portrait.
int32_t SplashScreenOrientation(ioskit::InterfaceOrientation orientation)
{
    const int32_t value = static_cast<int32_t>(orientation);
    return value >= 1 && value <= 4 ? value : 1;
}

ioskit::AffineTransform SplashRotation(int32_t orientation)
{
    switch (orientation)
    {
    case 2:
        return ioskit::AffineTransform::Rotation(std::numbers::pi);
    case 3:
        return ioskit::AffineTransform::Rotation(std::numbers::pi / 2.0);
    case 4:
        return ioskit::AffineTransform::Rotation(-std::numbers::pi / 2.0);
    default:
        return ioskit::AffineTransform::Identity();
    }
}

const char* SplashScalePart(double scale)
{
    // Scales between the steps round up: 1.5 gives "@2x" and 2.5 gives "@3x".
    return scale <= 1.0 ? "" : (scale <= 2.0 ? "@2x" : "@3x");
}

SplashFlags ReadSplashFlags()
{
    SplashFlags flags;
    // Without this key all four orientation flags stay false.
    if (const ioskit::Value* supported = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations"))
    {
        for (const ioskit::Value& entry : supported->ArrayValue())
        {
            const std::string& name = entry.StringValue();
            // The flags are accumulated with |= so that a later entry does not clear what an
            // earlier one set. Unknown names change nothing.
            flags.supportsPortrait |= name == "UIInterfaceOrientationPortrait";
            flags.supportsPortraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
            flags.supportsLandscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
            flags.supportsLandscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
        }
    }
    const ioskit::Rect bounds = ioskit::Screen::Main().Bounds();
    // Both sides are compared because the bounds may be reported in either orientation.
    flags.rotatingSplash = IsPad() || bounds.size.height == 736.0 || bounds.size.width == 736.0;
    const char* storyboard = s_LaunchStoryboardNameSource != nullptr ? s_LaunchStoryboardNameSource() : nullptr;
    // The null test has to come before the std::string is built, as constructing one from null is
    // undefined. Pads take the image path even when the storyboard has the right name.
    flags.useLaunchNib = ioskit::SystemVersionAtLeast("8.0") && storyboard != nullptr &&
                         std::string(storyboard) == "LaunchScreen" && !IsPad();
    // Depends on useLaunchNib and the portrait flags, so it must come after both.
    flags.landscapeNibOnly = flags.useLaunchNib && !flags.supportsPortrait && !flags.supportsPortraitUpsideDown;
    return flags;
}
}

std::string SplashOrientationSuffix(const SplashFlags& flags, int32_t orientation)
{
    // Artwork that does not rotate has no orientation in its file name.
    if (!flags.rotatingSplash)
        return {};
    const bool portraitSupported = flags.supportsPortrait || flags.supportsPortraitUpsideDown;
    const bool landscapeSupported = flags.supportsLandscapeRight || flags.supportsLandscapeLeft;
    if ((orientation == 1 || orientation == 2) && portraitSupported)
        return "-Portrait";
    // Falls back to what the application supports. A portrait-only application in orientation 3
    // still gets "-Portrait", and a landscape-only one in orientation 1 falls through to
    // "-Landscape".
    if (portraitSupported && ((orientation != 3 && orientation != 4) || !landscapeSupported))
        return "-Portrait";
    return "-Landscape";
}

std::string LaunchImageName(const LaunchImageQuery& query)
{
    std::string version = query.systemAtLeast7 ? "-700" : "";
    if (query.pad)
    {
        // Pad names stop at "@2x", so the scale is capped. A pad at scale 2 on system 7 with
        // "-Portrait" gives "LaunchImage-700-Portrait@2x~ipad".
        const double scale = std::min(query.screenScale, 2.0);
        return "LaunchImage" + version + query.orientationSuffix + SplashScalePart(scale) + "~ipad";
    }
    std::string scalePart = SplashScalePart(std::min(query.screenScale, 3.0));
    std::string sizePart;
    const ioskit::Size& bounds = query.screenBoundsPoints;
    // Either side may match, so the same artwork is found in portrait and landscape.
    auto sizeIs = [&bounds](double points) { return bounds.height == points || bounds.width == points; };
    if (sizeIs(568.0))
    {
        sizePart = "-568h";
    }
    else if (sizeIs(667.0))
    {
        // The 667-point artwork only exists at @2x, whatever the screen's scale.
        sizePart = "-667h";
        // Replaces the version part chosen above whatever the system version. At scale 3 without a
        // suffix the name is "LaunchImage-800-667h@2x".
        version = "-800";
        if (query.screenScale > 2.0)
            scalePart = "@2x";
    }
    else if (sizeIs(736.0))
    {
        // At scale 3 with "-Landscape" this gives "LaunchImage-800-Landscape-736h@3x".
        sizePart = "-736h";
        version = "-800";
    }
    // Other sizes get no size part: a screen 480 points high at scale 2 on system 7 gives
    // "LaunchImage-700@2x".
    return "LaunchImage" + version + query.orientationSuffix + sizePart + scalePart;
}

void SplashScreen::UpdateOrientation(int32_t orientation)
{
    const SplashFlags& flags = s_Splash.flags;
    if (flags.useLaunchNib)
    {
        // The nib is loaded once and serves every orientation. If loading gave nothing, m_XibView
        // is still null and the next call tries again.
        if (m_XibView != nullptr)
            return;
        std::vector<std::shared_ptr<ioskit::View>> objects = ioskit::LoadNibNamed("LaunchScreen");
        if (objects.empty())
            return;
        m_XibView = objects.front();
        AddSubview(m_XibView);
        return;
    }

    const ioskit::Screen& screen = ioskit::Screen::Main();
    LaunchImageQuery query;
    query.pad = IsPad();
    query.screenScale = screen.Scale();
    query.screenBoundsPoints = screen.Bounds().size;
    query.systemAtLeast7 = ioskit::SystemVersionAtLeast("7.0");
    query.orientationSuffix = SplashOrientationSuffix(flags, orientation);
    // A missing launch image leaves the image view without an image.
    std::shared_ptr<ioskit::Image> image =
        ioskit::Image::ContentsOfFile(ioskit::Bundle::Main().PathForResource(LaunchImageName(query), "png"));
    // After the first call the existing image view is kept and only its picture changes, so no
    // second subview is added.
    if (m_ImageView != nullptr)
    {
        UnloadImage();
        m_ImageView->SetImage(std::move(image));
    }
    else
    {
        m_ImageView = std::make_shared<ioskit::ImageView>(std::move(image));
        AddSubview(m_ImageView);
    }
}

void SplashScreen::LayoutSubviews()
{
    // Keeps the artwork as large as the splash view, whose bounds ApplySplashTransform changes.
    if (m_XibView != nullptr)
        m_XibView->SetFrame(Bounds());
    else if (m_ImageView != nullptr)
        m_ImageView->SetFrame(Bounds());
}

void SplashScreen::UnloadImage()
{
    if (m_ImageView != nullptr && m_ImageView->GetImage() != nullptr)
        m_ImageView->SetImage(nullptr);
}

void SplashScreen::FreeSubviews()
{
    // Both pointers end up null, so a repeated call does nothing and UpdateOrientation could build
    // the subviews anew.
    if (m_ImageView != nullptr)
    {
        m_ImageView->RemoveFromSuperview();
        UnloadImage();
        m_ImageView.reset();
    }
    if (m_XibView != nullptr)
    {
        m_XibView->RemoveFromSuperview();
        m_XibView.reset();
    }
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.view.get();
}

void SplashScreenController::Create(ioskit::Window& window)
{
    // This is a reference to the shared flags, so the changes made below also reach
    // UpdateOrientation and the controller's orientation answers.
    SplashFlags& flags = s_Splash.flags;
    flags = ReadSplashFlags();

    const ioskit::Screen& screen = ioskit::Screen::Main();
    auto view = std::make_shared<SplashScreen>(screen.Bounds());
    view->SetContentScaleFactor(screen.Scale());
    if (flags.rotatingSplash)
    {
        view->SetAutoresizingMask(ioskit::kAutoresizingFlexibleWidth | ioskit::kAutoresizingFlexibleHeight);
        view->SetAutoresizesSubviews(true);
    }
    else if (flags.supportsPortrait || flags.supportsPortraitUpsideDown)
    {
        // A splash that does not rotate and has a portrait orientation is held to portrait. This
        // narrows the mask given by SupportedInterfaceOrientations.
        flags.supportsLandscapeRight = false;
        flags.supportsLandscapeLeft = false;
    }
    // With the nib, only one landscape direction is kept when both are supported.
    if (flags.useLaunchNib && flags.supportsLandscapeRight)
        flags.supportsLandscapeLeft = false;
    s_Splash.view = view;

    SetView(view);
    SetWantsFullScreenLayout(true);
    window.AddSubview(view);
    // This is the controller running this method, stored by ShowSplashScreen before the call. The
    // window needs the shared pointer, which "this" alone does not provide.
    window.SetRootViewController(s_Splash.controller);
    window.BringSubviewToFront(view.get());

    const int32_t current = SplashScreenOrientation(GetInterfaceOrientation());
    view->UpdateOrientation(current);
    // A rotating splash takes the current orientation. A fixed one takes 3 for a landscape-only
    // nib and 1 otherwise, however the device is held.
    ApplySplashTransform(*this, *view, flags.rotatingSplash ? current : (flags.landscapeNibOnly ? 3 : 1));
}

void SplashScreenController::WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation, double)
{
    // Only the artwork is replaced here; the autoresizing mask set in Create lets the view follow
    // the new size.
    if (s_Splash.flags.rotatingSplash && s_Splash.view != nullptr)
        s_Splash.view->UpdateOrientation(SplashScreenOrientation(orientation));
}

void SplashScreenController::DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation)
{
    // The transform of a fixed splash depends on the interface orientation it has to cancel, so it
    // is computed again once the rotation is over.
    if (!s_Splash.flags.rotatingSplash && s_Splash.view != nullptr)
        ApplySplashTransform(*this, *s_Splash.view, s_Splash.flags.landscapeNibOnly ? 3 : 1);
}

uint32_t SplashScreenController::SupportedInterfaceOrientations() const
{
    // Built from the flags as Create left them, not from the bundle's list, so directions dropped
    // there are missing here too.
    const SplashFlags& flags = s_Splash.flags;
    uint32_t mask = 0;
    if (flags.supportsPortraitUpsideDown)
        mask |= ioskit::kInterfaceOrientationMaskPortraitUpsideDown;
    if (flags.supportsPortrait)
        mask |= ioskit::kInterfaceOrientationMaskPortrait;
    if (flags.supportsLandscapeRight)
        mask |= ioskit::kInterfaceOrientationMaskLandscapeRight;
    if (flags.supportsLandscapeLeft)
        mask |= ioskit::kInterfaceOrientationMaskLandscapeLeft;
    return mask;
}

bool SplashScreenController::ShouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) const
{
    // Systems from 6.0 on ask SupportedInterfaceOrientations instead.
    if (ioskit::SystemVersionAtLeast("6.0"))
        return ioskit::ViewController::ShouldAutorotateToInterfaceOrientation(orientation);
    // Reached only before 6.0; gives the same answers as the mask, one orientation at a time.
    const SplashFlags& flags = s_Splash.flags;
    switch (orientation)
    {
    case ioskit::InterfaceOrientation::Portrait:
        return flags.supportsPortrait;
    case ioskit::InterfaceOrientation::PortraitUpsideDown:
        return flags.supportsPortraitUpsideDown;
    case ioskit::InterfaceOrientation::LandscapeRight:
        return flags.supportsLandscapeRight;
    case ioskit::InterfaceOrientation::LandscapeLeft:
        return flags.supportsLandscapeLeft;
    default:
        return false;
    }
}

bool SplashScreenController::PrefersStatusBarHidden() const
{
    return InfoPlistPrefersStatusBarHidden();
}

int32_t SplashScreenController::PreferredStatusBarStyle() const
{
    return InfoPlistPreferredStatusBarStyle();
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Splash.controller.get();
}

const SplashFlags& GetSplashFlags()
{
    return s_Splash.flags;
}

void ApplySplashTransform(ioskit::ViewController& controller, ioskit::View& view, int32_t orientation)
{
    ioskit::AffineTransform wanted = SplashRotation(orientation);
    if (ioskit::SystemVersionAtLeast("8.0"))
    {
        // From 8.0 the window's bounds already follow the interface orientation: undo it first.
        const int32_t current = SplashScreenOrientation(controller.GetInterfaceOrientation());
        // The inverse of the current rotation followed by the wanted one. With the interface in
        // orientation 3 and 1 wanted, this is a quarter turn back; when both are equal it is the
        // identity.
        wanted = SplashRotation(current).Invert().Concat(wanted);
    }
    // The step from the present transform to the new one, which must be taken before SetTransform
    // overwrites the present one. Applying the same orientation twice gives the identity, so the
    // size is not swapped again.
    const ioskit::AffineTransform change = view.Transform().Invert().Concat(wanted);
    const ioskit::Size old = view.Bounds().size;
    view.SetTransform(wanted);
    // The old size goes through that step, and std::fabs drops the signs a rotation brings. A
    // quarter turn has a and d near 0 and b and c near 1 in size, so 414 x 736 becomes 736 x 414;
    // a half turn keeps the size.
    view.SetBounds(ioskit::MakeRect(0.0, 0.0, std::fabs(old.width * change.a + old.height * change.c),
                                    std::fabs(old.width * change.b + old.height * change.d)));
}

void ShowSplashScreen(ioskit::Window& window)
{
    // Stored before Create runs, because Create passes this very pointer to the window.
    s_Splash.controller = std::make_shared<SplashScreenController>();
    s_Splash.controller->Create(window);
}

void HideSplashScreen()
{
    if (s_Splash.view != nullptr)
    {
        // The view leaves the window before its subviews are freed, so it is never on screen
        // empty. If no splash is shown, the whole function does nothing.
        s_Splash.view->RemoveFromSuperview();
        s_Splash.view->FreeSubviews();
    }
    s_Splash.view.reset();
    s_Splash.controller.reset();
}

void SetLaunchStoryboardNameSource(LaunchStoryboardNameSource source)
{
    // Read only while Create gathers the flags, so a new source has to be set before
    // ShowSplashScreen to have an effect.
    s_LaunchStoryboardNameSource = source;
}
