// sp2dUIDropDownItem: the entry's label and its click announcement.
#include "game/sprites/sp2dUIDropDownItem.h"

#include "game/sprites/UIWidgetEvents.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIUpDownButton.h"

#include "scripting/script/StaticEvent.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Reports a click on one menu entry to whoever listens, and passes label text to and from its text
// mesh. The click is subscribed to while the component is enabled and ends in HandleClick, which
// hands the entry itself to the handlers.
void DropDownEntryClicked(ravlex::Object* target) { static_cast<sp2dUIDropDownItem*>(target)->HandleClick(); }

} // namespace

void sp2dUIDropDownItem::OnEnable()
{
    SubscribeClickOrPress(this, true, false, &DropDownEntryClicked);
}

void sp2dUIDropDownItem::OnDisable()
{
    // The arguments repeat those of OnEnable apart from the on/off flag, so the same subscription
    // is removed.
    SubscribeClickOrPress(this, false, false, &DropDownEntryClicked);
}

ravlex::String* sp2dUIDropDownItem::GetLabelText()
{
    return ravlex::NullCheck(label)->CurrentText();
}

void sp2dUIDropDownItem::SetLabelText(ravlex::String* value)
{
    ravlex::NullCheck(label)->ChangeText(value);
    // The rebuild comes after the change so that the mesh is made from the new text.
    label->RebuildMesh();
}

void sp2dUIDropDownItem::HandleClick()
{
    // The field is null while nobody listens, and the click is then ignored. A listener gets the
    // entry and can read its index.
    if (SelectedHandlers != nullptr)
        SelectedHandlers->Invoke(this);
}

void sp2dUIDropDownItem::AddSelectedHandlers(sp2dUIDropDownItemHandler* handler)
{
    TavixEngine::AddStaticHandler(SelectedHandlers, handler);
}

void sp2dUIDropDownItem::RemoveSelectedHandlers(sp2dUIDropDownItemHandler* handler)
{
    TavixEngine::RemoveStaticHandler(SelectedHandlers, handler);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUIDropDownItem, "Assembly-CSharp.dll", "Game", "sp2dUIDropDownItem")
{
    using ravlex::FieldAttributes::NotSerialized;
    using ravlex::FieldAttributes::Public;
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(label, itemHeight, hoverButton, index);
    // Handlers are not stored with the object, so listeners have to add themselves at run time.
    RAVLEX_FIELD(SelectedHandlers, Public | NotSerialized);
    RAVLEX_METHODS(GetIndex, SetIndex, GetLabelText, SetLabelText, HandleClick);
}
