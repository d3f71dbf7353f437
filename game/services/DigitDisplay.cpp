// DigitDisplay: the digit sprites and the number they show.
#include "game/services/DigitDisplay.h"

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/Delegate.h"

namespace game {

namespace {

float DigitX(sp2dAnimatedSprite* sprite)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(sprite->GetTransform()))->GetPosition().x;
}

} // namespace

DigitDisplay::DigitDisplay() : digits(ravlex::New<ravlex::List<sp2dAnimatedSprite*>>()) {}

int32_t DigitDisplay::CompareDigits(ravlex::Object*, sp2dAnimatedSprite* a, sp2dAnimatedSprite* b)
{
    const float xa = DigitX(a);
    const float xb = DigitX(b);
    return xa > xb ? -1 : (xa < xb ? 1 : 0);
}

void DigitDisplay::CollectDigits()
{
    if (digits->Count() != 0)
        return;
    auto* found = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dAnimatedSprite>()));
    for (int32_t i = 0; i < found->Length(); ++i)
        digits->Add(static_cast<sp2dAnimatedSprite*>((*found)[i]));
    digits->Sort(ravlex::Comparison<sp2dAnimatedSprite*>::Create(nullptr, &CompareDigits));
}

void DigitDisplay::ShowNumber(int64_t value)
{
    for (int32_t i = 0; i < digits->Count(); ++i)
    {
        digits->get_Item(i)->SetFrame(static_cast<int32_t>(value % 10));
        value /= 10;
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DigitDisplay, "Assembly-CSharp.dll", "TavixGame", "DigitDisplay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(digits);
    RAVLEX_METHODS(CollectDigits, ShowNumber);
}
