// ServicesViewController: the game services' own screens, the achievements and a leaderboard. Each lists the
// rows it would show as its state and has a Done button at a fixed rectangle; a finger lifted inside it tells
// the delegate, which dismisses the screen. The kit draws nothing: the rows are state, not pixels.
#pragma once

#include "kits/gamekit/ScoreStore.h"

#include "kits/ios/Geometry.h"
#include "kits/ios/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace gamekit
{
class GameServices;
class ServicesViewController;

enum class ServicesScreen
{
    Achievements,
    Leaderboard,
};

class ServicesViewDelegate
{
public:
    virtual ~ServicesViewDelegate() = default;
    virtual void ServicesViewDidFinish(ServicesViewController& controller) = 0;
};

// The Done button's frame in the screen's view, in points from its top left.
constexpr ioskit::Rect kServicesDoneButtonFrame{{8.0, 24.0}, {72.0, 44.0}};

class ServicesViewController : public ioskit::ViewController
{
public:
    // A leaderboard screen with an empty category shows every board with the services' default scope.
    ServicesViewController(ServicesScreen screen, std::string category, TimeScope scope, std::vector<std::string> rows);
    static std::shared_ptr<ServicesViewController> MakeAchievements(const GameServices& services);
    static std::shared_ptr<ServicesViewController> MakeLeaderboard(const GameServices& services, std::string category,
                                                                   TimeScope scope);

    ServicesScreen Screen() const { return m_Screen; }
    const std::string& Category() const { return m_Category; }
    TimeScope Scope() const { return m_Scope; }
    const std::vector<std::string>& Rows() const { return m_Rows; }
    // Borrowed; the delegate outlives the screens it is set on.
    void SetDelegate(ServicesViewDelegate* delegate) { m_Delegate = delegate; }
    ServicesViewDelegate* Delegate() const { return m_Delegate; }

    std::shared_ptr<ioskit::View> LoadView() override;
    void ViewDidAppear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

    // The Done button's lift; tells the delegate.
    void DoneTapped();
    // "the leaderboard screen (category board.x, scope week)"; the kit's presentation and dismissal lines.
    std::string Description() const;

private:
    ServicesScreen m_Screen;
    std::string m_Category;
    TimeScope m_Scope;
    std::vector<std::string> m_Rows;
    ServicesViewDelegate* m_Delegate = nullptr;
};

const char* TimeScopeName(TimeScope scope);
} // namespace gamekit
