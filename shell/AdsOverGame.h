// AdsOverGame: the ads the player shows over the game when asked at launch: a banner on the root view, shown from
// the start, and an interstitial on the root view controller, shown once it has loaded.
#pragma once

#include <cstdint>
#include <string>

struct AdsLaunchOptions
{
    std::string folder;                   // the ads folder (schedule and creatives); empty: no ad server folder
    bool banner = false;
    int32_t bannerLayout = 0;             // a TavixADBanner layout code
    int32_t bannerType = 0;               // 0 banner, 1 medium rectangle
    bool interstitial = false;
    bool interstitialAutoReload = false;  // a new ad loads after each one ends
    uint64_t (*framesRun)() = nullptr;    // for the launch lines; null prints 0
};

// "LAYOUT" or "LAYOUT,medium": a whole number layout code, -1 or more. The reason it is refused, or empty.
std::string ParseAdBannerOption(const char* value, AdsLaunchOptions& options);

// Points the ad server at the folder. False, with the reason, when its schedule cannot be used.
bool ConfigureAdsFolder(const AdsLaunchOptions& options, std::string& outError);
// Once the engine runs: makes what the options ask for and keeps it until the application terminates.
void StartAdsOverGame(const AdsLaunchOptions& options);
