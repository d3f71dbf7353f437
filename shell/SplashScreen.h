// SplashScreen: the launch artwork that covers the window from its creation until the game UI shows, in its
// own root controller, matched to device, screen size, scale and orientation.
#pragma once

#include "kits/ios/ImageView.h"
#include "kits/ios/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ioskit
{
class Window;
}

class SplashScreenController;

// What the artwork depends on; filled from the Info.plist and the device when the splash is created.
struct SplashFlags
{
    bool supportsPortrait = false;
    bool supportsPortraitUpsideDown = false;
    bool supportsLandscapeRight = false;
    bool supportsLandscapeLeft = false;
    bool rotatingSplash = false;    // a pad, or a screen 736 points high or wide
    bool useLaunchNib = false;      // system 8.0 or later, a phone, and the launch storyboard "LaunchScreen"
    bool landscapeNibOnly = false;  // the launch nib, and neither portrait orientation supported
};

// "-Portrait", "-Landscape" or empty, for an orientation in interface numbering.
std::string SplashOrientationSuffix(const SplashFlags& flags, int32_t orientation);

struct LaunchImageQuery
{
    bool pad = false;
    double screenScale = 1.0;
    ioskit::Size screenBoundsPoints;
    bool systemAtLeast7 = true;
    std::string orientationSuffix;
};

// "LaunchImage-700-568h@2x", "LaunchImage-800-Portrait-736h@3x", "LaunchImage-700-Landscape@2x~ipad", ...
std::string LaunchImageName(const LaunchImageQuery& query);

class SplashScreen : public ioskit::ImageView
{
public:
    explicit SplashScreen(const ioskit::Rect& frame) : ioskit::ImageView(frame) {}

    // Shows the launch nib, or the launch image for the orientation (interface numbering).
    void UpdateOrientation(int32_t orientation);
    void LayoutSubviews() override;
    void UnloadImage();
    void FreeSubviews();

    const std::shared_ptr<ioskit::ImageView>& LaunchImageView() const { return m_ImageView; }
    const std::shared_ptr<ioskit::View>& LaunchNibView() const { return m_XibView; }

    static SplashScreen* Instance();

private:
    std::shared_ptr<ioskit::ImageView> m_ImageView;  // the launch image, when one is shown
    std::shared_ptr<ioskit::View> m_XibView;         // the launch nib's first object, when the nib is used
};

class SplashScreenController : public ioskit::ViewController
{
public:
    void Create(ioskit::Window& window);

    void WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation, double durationSeconds) override;
    void DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation oldOrientation) override;
    bool ShouldAutorotate() const override { return true; }
    uint32_t SupportedInterfaceOrientations() const override;
    bool ShouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) const override;
    bool PrefersStatusBarHidden() const override;
    int32_t PreferredStatusBarStyle() const override;

    static SplashScreenController* Instance();
};

// The flags the last creation settled on.
const SplashFlags& GetSplashFlags();

// Turns the splash view so that it shows upright for the orientation (interface numbering).
void ApplySplashTransform(ioskit::ViewController& controller, ioskit::View& view, int32_t orientation);

// Called by the application controller: the splash shows while the view hierarchy is built and goes when
// the game UI shows.
void ShowSplashScreen(ioskit::Window& window);
void HideSplashScreen();

// Where the launch storyboard's name comes from; the default reads the Info.plist once.
using LaunchStoryboardNameSource = const char* (*)();
void SetLaunchStoryboardNameSource(LaunchStoryboardNameSource source);
