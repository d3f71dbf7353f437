// AttackFrameTables: the attack elements of the frame-table resource, read by position.
#include "game/fight/AttackFrameTables.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/PlayerAttack.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Turns an XML root into one frame table per attack type. ReadAttackFrameTables checks the number
// of attacks, then ReadAttackFrameTable fills a fresh table from each element. A table is three
// parallel lists: index i of offsets, sizes and live describes the same frame, so they must grow
// together.
AttackFrameTable NewAttackFrameTable()
{
    AttackFrameTable table;
    table.offsets = ravlex::New<ravlex::List<TavixEngine::Vector2>>();
    table.sizes = ravlex::New<ravlex::List<TavixEngine::Vector2>>();
    table.live = ravlex::New<ravlex::List<bool>>();
    return table;
}

AttackFrameTable ReadAttackFrameTable(ravlex::XmlNode* attack)
{
    AttackFrameTable table = NewAttackFrameTable();
    ravlex::XmlNodeList* frames = ravlex::NullCheck(attack)->ChildNodes();
    for (int32_t i = 0; i < frames->Count(); ++i) {
        ravlex::XmlNode* frame = frames->Item(i);
        // A skipped comment adds no entry, so list indexes count frames, not child nodes.
        if (ravlex::StringToUtf8(frame->Name()) == names::XmlCommentNodeName)
            continue;
        // All five attributes are read before the first Add, so a frame that raises never leaves
        // the lists with different lengths.
        const int32_t x = ravlex::Int32Parse(AttributeAt(frame, 0));
        const int32_t y = ravlex::Int32Parse(AttributeAt(frame, 1));
        const float width = ravlex::SingleParse(AttributeAt(frame, 2));
        const float height = ravlex::SingleParse(AttributeAt(frame, 3));
        // Any other text reads as not live instead of raising.
        const bool live = ravlex::StringToUtf8(AttributeAt(frame, 4)) == names::TrueFlagText;
        table.offsets->Add({static_cast<float>(x), static_cast<float>(y)});
        table.sizes->Add({width, height});
        table.live->Add(live);
    }
    return table;
}

ravlex::ArrayOf<AttackFrameTable>* ReadAttackFrameTables(ravlex::XmlNode* root)
{
    // Position alone ties an element to its type, and comments are not skipped at this level.
    ravlex::XmlNodeList* attacks = ravlex::NullCheck(root)->ChildNodes();
    // A missing attack would leave its clip without a hit box and an extra one would be played by no clip.
    if (attacks->Count() != kAttackTypeCount)
        ravlex::Raise<ravlex::FormatException>("The attack frame table needs one attack element per attack type.");
    auto* tables = ravlex::NewArray<AttackFrameTable>(kAttackTypeCount);
    for (int32_t type = 0; type < kAttackTypeCount; ++type)
        (*tables)[type] = ReadAttackFrameTable(attacks->Item(type));
    return tables;
}

} // namespace game
