// VerticalFollower: the end rules, the two movements and the clamp, and the follow element's reader.
#include "game/fight/VerticalFollower.h"

#include "game/fight/FightEnums.h"
#include "game/fight/XmlLocalName.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()));
}

} // namespace

// Advances the clocks by one frame and answers whether the follow is over. Time must exceed the
// duration, not just reach it: with a duration of 1 and frames of 0.25 s, the fifth frame ends it.
bool FollowEndStep(const FollowConfig& config, float nearRange, float dy, float frameSeconds, FollowClocks& clocks)
{
    if (config.endRule == static_cast<int32_t>(FollowEndRule::Near)) {
        // Whole units only: 19.9 below the band's edge counts as 19.
        const int32_t distance = static_cast<int32_t>(std::trunc(dy));
        if (static_cast<float>(std::abs(distance)) < nearRange) {
            // The near time must be unbroken: leaving the band clears wasNear, and coming back
            // starts the count from zero.
            if (!clocks.wasNear)
                clocks.nearTime = 0;
            clocks.wasNear = true;
            clocks.nearTime += frameSeconds;
            return clocks.nearTime > config.duration;
        }
        clocks.wasNear = false;
        return false;
    }
    if (config.endRule == static_cast<int32_t>(FollowEndRule::Timed)) {
        clocks.elapsed += frameSeconds;
        return clocks.elapsed > config.duration;
    }
    // Under any other rule the follow does not end by itself.
    return false;
}

// Gives the mover's next height without moving it; the caller clamps and applies the result.
float FollowMoveStep(const FollowConfig& config, float moverY, float targetY, float frameSeconds)
{
    const float height = targetY - kFollowHeightBelowTarget;
    if (config.style == static_cast<int32_t>(FollowStyle::Smooth)) {
        // Covers a share of the remaining gap, so the movement slows as it closes in. From 100
        // towards 200 with speed 3 and a 0.1 s frame, the share is 0.3 and the result 130. The
        // clamp stops a long frame from overshooting.
        const float t = std::clamp(config.speed * frameSeconds, 0.0f, 1.0f);
        return moverY + (height - moverY) * t;
    }
    if (config.style == static_cast<int32_t>(FollowStyle::Steady)) {
        // Constant speed outside a dead zone around the height; inside it the step stays 0, which
        // keeps the mover from trembling about its goal.
        const float offset = moverY - height;
        float step = 0;
        if (offset > kFollowSteadyDeadZone)
            step = -config.speed * frameSeconds;
        else if (offset < -kFollowSteadyDeadZone)
            step = config.speed * frameSeconds;
        // Land on the height rather than pass it.
        if (std::abs(step) > std::abs(offset))
            step = -offset;
        return moverY + step;
    }
    // An unknown style leaves the mover where it is.
    return moverY;
}

// areaY is the middle of the area: at 300 with a height of 200 the range is 200 to 400, so 450
// becomes 400.
float FollowClampIntoArea(float y, float areaY, float areaHeight)
{
    if (y > areaY + 0.5f * areaHeight)
        return areaY + 0.5f * areaHeight;
    if (y < areaY - 0.5f * areaHeight)
        return areaY - 0.5f * areaHeight;
    return y;
}

// Missing objects are tolerated here and raise only when Update uses them.
void VerticalFollower::Start()
{
    mover = TavixEngine::GameObject::Find(ravlex::StringNew(names::kBossMoverObjectName));
    TavixEngine::GameObject* area = TavixEngine::GameObject::Find(ravlex::StringNew(names::kBossAreaObjectName));
    moveArea = TavixEngine::Alive(area)
                   ? AsClass<TavixEngine::BoxCollider>(area->GetComponent(TypeOf<TavixEngine::BoxCollider>()))
                   : nullptr;
    target = TavixEngine::GameObject::Find(ravlex::StringNew(names::kPlayerObjectName));
}

void VerticalFollower::Setup(FollowConfig config)
{
    endRule = config.endRule;
    duration = config.duration;
    style = config.style;
    speed = config.speed;
    keepEnabled = config.keepEnabled;
    elapsed = 0;
    // Update may have disabled the behaviour when an earlier follow ended, so a new setup has to
    // switch it on again.
    set_enabled(true);
    active = true;
}

void VerticalFollower::Update()
{
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    TavixEngine::Transform* moverTransform = TransformOf(mover);
    TavixEngine::Vector3 position = moverTransform->GetPosition();
    const float targetY = TransformOf(target)->GetPosition().y;

    // The end rule works on a copy of the clocks. All three must be written back, or no time would
    // add up from frame to frame.
    FollowClocks clocks{elapsed, wasNear, nearTime};
    const bool ended = FollowEndStep(Config(), nearRange, targetY - position.y, frameSeconds, clocks);
    elapsed = clocks.elapsed;
    wasNear = clocks.wasNear;
    nearTime = clocks.nearTime;
    if (ended) {
        // With keepEnabled set, the follow counts as over but the mover goes on tracking the
        // target.
        active = false;
        if (!keepEnabled)
            set_enabled(false);
    }

    // The movement still runs in the frame the rule disabled the behaviour.
    position.y = FollowMoveStep(Config(), position.y, targetY, frameSeconds);
    TavixEngine::BoxCollider* area = ravlex::NullCheck(moveArea);
    const float areaY = ravlex::NullCheck(AsClass<TavixEngine::Transform>(area->GetTransform()))->GetPosition().y;
    // Clamped after the movement, so the area's limits win over either style.
    position.y = FollowClampIntoArea(position.y, areaY, area->get_size().y);
    moverTransform->SetPosition(position);
}

// The element's name gives the end rule and the attributes are read by position: duration, style,
// speed, keepEnabled. Reordering them in the XML changes their meaning. Letter case is ignored in
// both enum names.
FollowConfig VerticalFollower::ReadConfig(ravlex::XmlNode* element)
{
    ravlex::XmlAttributeCollection* attributes = ravlex::NullCheck(element->Attributes());
    FollowConfig config;
    config.endRule = static_cast<int32_t>(ravlex::EnumParse<FollowEndRule>(XmlLocalName(element), true));
    config.duration = ravlex::SingleParse(attributes->get_Item(0)->Value());
    config.style = static_cast<int32_t>(ravlex::EnumParse<FollowStyle>(attributes->get_Item(1)->Value(), true));
    config.speed = ravlex::SingleParse(attributes->get_Item(2)->Value());
    config.keepEnabled = ravlex::BooleanParse(attributes->get_Item(3)->Value());
    return config;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FollowConfig, "Assembly-CSharp.dll", "TavixGame", "FollowConfig")
{
    RAVLEX_FIELDS(endRule, duration, style, speed, keepEnabled);
}

// The first five fields repeat FollowConfig, and Setup copies them one by one, so a new setting
// has to be added in both lists, in Setup and in ReadConfig.
RAVLEX_DEFINE_CLASS(game::VerticalFollower, "Assembly-CSharp.dll", "TavixGame", "VerticalFollower")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(endRule, duration, style, speed, keepEnabled, elapsed, mover, moveArea, target, nearRange, wasNear,
                  nearTime, active);
    RAVLEX_METHODS(Start, Setup, IsActive, Update, ReadConfig);
}
