// OfferList: the soft offers' selection, the cards' places and the scrollable area's two lengths.
#include "game/menus/OfferList.h"

#include "game/menus/OfferCard.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dToolkitSettings.h"
#include "game/sprites/sp2dUIScrollableArea.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Builds the row of offer cards from the items document and sizes the scrollable area to match.
// ShowOffers parses the document, goes through it once to count the soft offers and once more to
// create, place and fill a card for each. IsSoftOffer decides in both passes, so the computed
// length and the cards agree. The visible length depends on the screen alone, the content length
// also on the number of cards.
ravlex::String* ListText(const char* text)
{
    return ravlex::StringNew(text);
}

// A match at the very start has index 0, hence the test for 0 or more; a null text contains
// nothing.
bool ListTextContains(ravlex::String* text, const char* part)
{
    return text != nullptr && ravlex::StringIndexOf(text, ListText(part)) >= 0;  // raw null test: a text
}

// An item's member; none where the item has no such member or is no object.
JsonValueNode* Member(JsonValueNode* item, const char* key)
{
    return ravlex::NullCheck(item)->GetByKey(ListText(key));
}

ravlex::String* MemberText(JsonValueNode* item, const char* key)
{
    return JsonValueNode::ToText(Member(item, key));
}

// An item of the soft offers: its offer type names them, and it is not the offer left out.
bool IsSoftOffer(JsonValueNode* item)
{
    if (!JsonValueNode::Exists(item))
        return false;
    // The offer left out is matched by its whole name, while the offer type only has to contain
    // the soft offers' text.
    ravlex::String* name = MemberText(item, names::ItemNameField);
    const bool excluded = name != nullptr && ravlex::StringEquals(name, ListText(names::ExcludedItemName));  // raw null test
    return ListTextContains(MemberText(item, names::OfferTypeField), names::SoftOfferTypeText) && !excluded;
}

sp2dUIScrollableArea* ScrollArea(TavixEngine::GameObject* holder)
{
    auto* area = AsClass<sp2dUIScrollableArea>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dUIScrollableArea>()));
    return ravlex::NullCheck(area);
}

} // namespace

float OfferList::LayoutWidth()
{
    float width = static_cast<float>(TavixEngine::Screen::get_width());
    // A platform name containing the text halves the width: 2048 pixels lay out as 1024.
    if (ListTextContains(sp2dToolkitSettings::CurrentPlatform(), names::SlotTwoText))
        width *= 0.5f;
    return width;
}

void OfferList::ShowOffers(ravlex::String* kind)
{
    GameServices* services = GameServices::Instance();
    offers = JsonValueParser::Parse(services->GetConfigStore()->GetText(ListText(names::kConfigItems)));
    const float width = LayoutWidth();
    sp2dUIScrollableArea* area = ScrollArea(scrollObject);
    // The visible length is in UI units: a width of 1024 with a divisor of 2 gives 512.
    area->SetVisibleLength(width / ravlex::NullCheck(services->GetDisplayProfile())->GetUiSizeDivisor());

    // Stays 0 for a kind other than the soft currency: no cards are made and the content length is
    // set to 0.
    float length = 0.0f;
    if (kind != nullptr && ravlex::StringEquals(kind, ListText(names::kPrefCommonCurrency)))  // raw null test: a text
    {
        // A document that opens no container (a text or a number at the top) lists nothing.
        const int32_t count = offers != nullptr ? offers->Count() : 0;  // raw null test: the parser's none
        // Counted ahead of the placing, because the starting length below needs the total.
        int32_t taken = 0;
        for (int32_t i = 0; i < count; ++i)
            taken += IsSoftOffer(offers->GetAt(i)) ? 1 : 0;
        // Half the space the cards leave free, plus the margin; the loop then adds 99 per card.
        // Width 960 with 4 offers starts at 331.5 and ends at 727.5. With more cards than fit the
        // first part turns negative: width 480 with 10 offers starts at -205.5 and ends at 784.5.
        length = (width - kLengthPerCard * static_cast<float>(taken)) * 0.5f + kLengthMargin;

        auto* parent = AsClass<TavixEngine::Transform>(ravlex::NullCheck(cardParent)->get_transform());
        const TavixEngine::Vector3 base = parent->GetPosition();
        // Counts placed cards, not items, so skipped items leave no gap in the row.
        int32_t k = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            JsonValueNode* item = offers->GetAt(i);
            if (!IsSoftOffer(item))
                continue;
            // The x is absolute, giving 35, 140, 245 and so on; only y and z are taken relative to
            // the parent.
            const TavixEngine::Vector3 at{kFirstCardX + kCardStepX * static_cast<float>(k), base.y + kCardRaise,
                                          base.z - kCardFront};
            auto* card = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAtValues(
                ravlex::NullCheck(offerCardPrefab), at, TavixEngine::Quaternion::GetIdentity()));
            auto* cardTransform = AsClass<TavixEngine::Transform>(ravlex::NullCheck(card)->get_transform());
            // The position above is in world space, so the parenting has to preserve it.
            cardTransform->SetParentKeepWorld(parent);
            auto* offer = AsClass<OfferCard>(card->GetComponent(TypeOf<OfferCard>()));
            JsonValueNode* price = Member(item, names::kItemPrice);
            JsonValueNode* amount = Member(item, names::OfferCountField);
            // A missing member reads as the number 0.
            ravlex::NullCheck(offer)->Setup(kind, MemberText(item, names::ItemNameField),
                                            MemberText(item, names::ItemLockedTextField),
                                            MemberText(item, names::ItemDisplayNameField),
                                            JsonValueNode::Exists(amount) ? amount->GetInt() : 0,
                                            JsonValueNode::ToText(price),
                                            JsonValueNode::Exists(price) ? price->GetFloat() : 0.0f);
            length += kLengthPerCard;
            ++k;
        }
    }
    // Set last, once the loop has added every card's share.
    area->SetContentLength(length);
}

// OnDisable calls this, so the scroll object and its area must still be there when the list is
// disabled.
void OfferList::DetachScrollInput()
{
    ScrollArea(scrollObject)->DetachFromManager();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::OfferList, "Assembly-CSharp.dll", "TavixGame", "OfferList")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(scrollObject, cardParent, offerCardPrefab, offers);
    RAVLEX_METHODS(Start, OnDisable, ShowOffers, DetachScrollInput, LayoutWidth);
}
