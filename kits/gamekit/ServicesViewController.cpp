// ServicesViewController: a full-screen view with one button view; the button answers a lift inside its bounds.
#include "kits/gamekit/ServicesViewController.h"

#include "kits/gamekit/GameServices.h"

#include "kits/ios/PlatformLog.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Touch.h"
#include "kits/ios/View.h"

namespace gamekit
{
namespace
{
// A screen's rows are fetched once, when a factory makes its controller, so the screen holds a
// snapshot and does not follow later changes in the services. Loading the view puts a single
// button into a full-screen view; a lift inside the button runs through the controller to its
// delegate. The controller does not dismiss itself, so without a delegate a tap has no effect.
// Appearing and disappearing only write log lines, both built from the same description.
class DoneButton : public ioskit::View
{
public:
    DoneButton(ServicesViewController* owner) : View(kServicesDoneButtonFrame), m_Owner(owner) {}

    // No pressed state is kept: only the place of the lift decides, and a cancelled touch reports
    // nothing.
    void TouchesBegan(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesMoved(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesCancelled(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesEnded(const ioskit::TouchSet& touches, const ioskit::Event&) override
    {
        for (ioskit::Touch* touch : touches)
        {
            if (PointInside(touch->LocationInView(this)))
            {
                // The controller owns the view, so it is alive while its button takes touches.
                m_Owner->DoneTapped();
                // Stopping at the first hit makes two fingers lifted together inside the button
                // count as one tap.
                return;
            }
        }
    }

private:
    ServicesViewController* m_Owner;  // borrowed: the owner of the view this button is in
};

// Swallows the touches outside the button, as the screen covers the game beneath.
class ScreenView : public ioskit::View
{
public:
    using View::View;
    void TouchesBegan(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesMoved(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesEnded(const ioskit::TouchSet&, const ioskit::Event&) override {}
    void TouchesCancelled(const ioskit::TouchSet&, const ioskit::Event&) override {}
};
} // namespace

// The names are string literals, so the caller may keep the pointer and must not free it.
const char* TimeScopeName(TimeScope scope)
{
    switch (scope)
    {
    case TimeScope::Today: return "today";
    case TimeScope::Week: return "week";
    case TimeScope::AllTime: return "all time";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

ServicesViewController::ServicesViewController(ServicesScreen screen, std::string category, TimeScope scope,
                                               std::vector<std::string> rows)
    : m_Screen(screen), m_Category(std::move(category)), m_Scope(scope), m_Rows(std::move(rows))
{
}

std::shared_ptr<ServicesViewController> ServicesViewController::MakeAchievements(const GameServices& services)
{
    // The empty category and AllTime are fillers here: Description returns before it reads either
    // for this screen.
    return std::make_shared<ServicesViewController>(ServicesScreen::Achievements, std::string(), TimeScope::AllTime,
                                                    services.AchievementRows());
}

std::shared_ptr<ServicesViewController> ServicesViewController::MakeLeaderboard(const GameServices& services,
                                                                                std::string category, TimeScope scope)
{
    // The rows are read while category still holds its text; the next statement moves it into the
    // controller.
    std::vector<std::string> rows = services.LeaderboardRows(category, scope);
    return std::make_shared<ServicesViewController>(ServicesScreen::Leaderboard, std::move(category), scope,
                                                    std::move(rows));
}

// The button keeps a raw pointer to this controller, so the returned view must not take touches
// once the controller is gone.
std::shared_ptr<ioskit::View> ServicesViewController::LoadView()
{
    auto view = std::make_shared<ScreenView>(ioskit::Screen::Main().Bounds());
    view->SetAutoresizingMask(ioskit::kAutoresizingFlexibleWidth | ioskit::kAutoresizingFlexibleHeight);
    view->AddSubview(std::make_shared<DoneButton>(this));
    return view;
}

void ServicesViewController::ViewDidAppear(bool)
{
    ioskit::PlatformLog("GameKit: presented %s, %zu rows\n", Description().c_str(), m_Rows.size());
}

void ServicesViewController::ViewDidDisappear(bool)
{
    ioskit::PlatformLog("GameKit: dismissed %s\n", Description().c_str());
}

void ServicesViewController::DoneTapped()
{
    // Nothing here touches a member after the call, so the delegate may let go of the controller
    // inside it.
    if (m_Delegate != nullptr)
        m_Delegate->ServicesViewDidFinish(*this);
}

std::string ServicesViewController::Description() const
{
    if (m_Screen == ServicesScreen::Achievements)
        return "the achievements screen";
    // An empty category returns before the scope is named, so a scope passed with it does not show
    // in the log.
    if (m_Category.empty())
        return "the leaderboard screen (every board)";
    return "the leaderboard screen (category " + m_Category + ", scope " + TimeScopeName(m_Scope) + ")";
}
} // namespace gamekit
