// MenuWidgets: the bar row's layout and the reward icon's looks.
#include "game/menus/MenuWidgets.h"

#include "game/names/MenuNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace {

// Fills in two menu widgets from objects wired to their fields. Setup sizes the bar, writes both
// texts through ShowText, which changes a text mesh and then rebuilds it, and places the number
// last. The reward icon works in two steps: Awake switches its five looks off, then Show switches
// one on and plays the clip on a named child.
void ShowText(TavixEngine::GameObject* holder, const std::string& text)
{
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(ravlex::StringNew(text.c_str()));
    mesh->RebuildMesh();
}

} // namespace

void LabelledBarRow::Setup(ravlex::String* label, int32_t value)
{
    auto* sliced = AsClass<sp2dSlicedSprite>(ravlex::NullCheck(bar)->GetComponent(TypeOf<sp2dSlicedSprite>()));
    ravlex::NullCheck(sliced)->ChangeSize({kBarWidth, kBarHeight});
    // A null label writes the suffix alone.
    ShowText(labelText, ravlex::StringToUtf8(ravlex::StringConcat(label, ravlex::StringNew(names::BarLabelSuffix))));
    ShowText(numberText, std::to_string(value));
    // ShowText has already null-checked numberText, so it is used directly here. The position is
    // read back whole and only x is replaced, which keeps the object's own y and z.
    auto* transform = static_cast<TavixEngine::Transform*>(numberText->get_transform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.x = kNumberX;
    transform->SetPosition(position);
}

void RewardIcon::Awake()
{
    for (TavixEngine::GameObject* look : {kind3Look, kind0Look, kind2Look, kind1Look, kind4Look})
        ravlex::NullCheck(look)->SetActive(false);
}

// The result depends on the kind's number, not on the order of the fields, which differs.
TavixEngine::GameObject* RewardIcon::LookOf(int32_t kind) const
{
    switch (kind)
    {
    case 0: return kind0Look;
    case 1: return kind1Look;
    case 2: return kind2Look;
    case 3: return kind3Look;
    case 4: return kind4Look;
    default: return nullptr;
    }
}

void RewardIcon::Show(int32_t kind)
{
    // The range must match the cases of LookOf. Kind 5 would get a null look and fail the null
    // check; with this test it switches nothing on and the clip still plays.
    if (kind >= 0 && kind <= 4)
        ravlex::NullCheck(LookOf(kind))->SetActive(true);
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Transform* child = ravlex::NullCheck(own->Find(ravlex::StringNew(names::RewardIconAnimChildName)));
    auto* clip = AsClass<TavixEngine::Animation>(child->get_animation());
    ravlex::NullCheck(clip)->Play();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LabelledBarRow, "Assembly-CSharp.dll", "TavixGame", "LabelledBarRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(bar, labelText, numberText);
    RAVLEX_METHODS(Start, Setup);
}

RAVLEX_DEFINE_CLASS(game::RewardIcon, "Assembly-CSharp.dll", "TavixGame", "RewardIcon")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(kind3Look, kind0Look, kind2Look, kind1Look, kind4Look);
    RAVLEX_METHODS(Awake, Show);
}
