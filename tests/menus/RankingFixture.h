// RankingFixture: the ranking rows' prefabs built from code over the account flow's world: looks with renderers,
// text meshes, the icon set's six icons, the standings, rivals and tier rows with every part their setup reaches.
#pragma once

#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/RankingRows.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Renderer.h"

#include <map>
#include <string>
#include <vector>

namespace ranking_test {

using game::ItemIconSet;
using game::LeagueTierRow;
using game::RivalRow;
using game::StandingRow;

constexpr TavixEngine::Color kDark{0.25f, 0.5f, 0.125f, 1};

class RankingTest : public AccountFlowTest
{
protected:
    // An object with a mesh renderer, shown: a look.
    TavixEngine::GameObject* Look(const char* name, TavixEngine::GameObject* parent, bool active = true)
    {
        TavixEngine::GameObject* look = ScriptObject(name, parent, active);
        auto* renderer = static_cast<::Renderer*>(
            AddComponent(static_cast<::GameObject*>(look->m_CachedPtr), ClassIDs::MeshRenderer));
        renderer->SetEnabled(true);
        return look;
    }
    static bool Shown(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer())->get_enabled();
    }

    // An icon set with its six icons, each its own child: made inactive and switched on once its fields are set,
    // so it wakes as a loaded prefab does, and each copy of it wakes when made.
    ItemIconSet* IconSetNamed(const char* name)
    {
        TavixEngine::GameObject* object = ScriptObject(name, nullptr, false);
        auto* set = AddScriptOf<ItemIconSet>(object);
        TavixEngine::GameObject** icons[] = {&set->icon1, &set->icon2, &set->icon3,
                                              &set->icon4, &set->icon5, &set->icon6};
        for (int i = 0; i < 6; ++i)
            *icons[i] = ScriptObject(("Icon" + std::to_string(i + 1)).c_str(), object);
        object->SetActive(true);
        return set;
    }
    TavixEngine::GameObject* IconPrefab()
    {
        return static_cast<TavixEngine::GameObject*>(IconSetNamed("IconPrefab")->GetGameObject());
    }
    // Which of the six icons of the set are active, as a text of 0 and 1 from icon1 to icon6.
    static std::string ActiveIcons(ItemIconSet* set)
    {
        std::string active;
        for (TavixEngine::GameObject* icon : {set->icon1, set->icon2, set->icon3, set->icon4, set->icon5, set->icon6})
            active += icon->get_activeSelf() ? '1' : '0';
        return active;
    }
    ItemIconSet* NewIconSet() { return IconSetNamed("IconSet"); }

    StandingRow* NewStandingRow()
    {
        TavixEngine::GameObject* object = ScriptObject("StandingRow");
        auto* row = AddScriptOf<StandingRow>(object);
        row->nameText = TextChild("Name", object);
        row->valueText = TextChild("Value", object);
        row->upLook = Look("Up", object);
        row->downLook = Look("Down", object);
        row->downText = TextChild("DownText", object);
        row->upText = TextChild("UpText", object);
        return row;
    }

    RivalRow* NewRivalRow(TavixEngine::Vector3 anchorAt)
    {
        TavixEngine::GameObject* object = ScriptObject("RivalRow");
        auto* row = AddScriptOf<RivalRow>(object);
        row->valueText = TextChild("Value", object);
        row->nameText = TextChild("Name", object);
        row->challengeButton = ScriptObject("ChallengeButton", object);
        row->challengeGroup = ScriptObject("ChallengeGroup", object);
        row->noChallengeGroupA = ScriptObject("NoChallengeA", object);
        row->changeText = TextChild("Change", object);
        row->noChallengeGroupB = ScriptObject("NoChallengeB", object);
        row->valueCText = TextChild("ValueC", object);
        row->iconAnchor = ScriptObject("IconAnchor", object);
        TransformOf(row->iconAnchor)->SetPosition(anchorAt);
        row->iconPrefab = iconPrefab;
        return row;
    }
    std::vector<ItemIconSet*> IconsOf(RivalRow* row)
    {
        std::vector<ItemIconSet*> sets;
        TavixEngine::Transform* anchor = TransformOf(row->iconAnchor);
        for (int32_t i = 0; i < anchor->get_childCount(); ++i)
        {
            auto* child = static_cast<TavixEngine::GameObject*>(anchor->GetChild(i)->GetGameObject());
            sets.push_back(game::AsClass<ItemIconSet>(child->GetComponent(game::TypeOf<ItemIconSet>())));
        }
        return sets;
    }

    // The tier row with its 24 parts by field name: the three texts and 21 looks.
    LeagueTierRow* NewTierRow()
    {
        TavixEngine::GameObject* object = ScriptObject("TierRow");
        auto* row = AddScriptOf<LeagueTierRow>(object);
        row->labelText = TextChild("Label", object);
        row->nameText = TextChild("TierName", object);
        row->positionText = TextChild("Position", object);
        row->valueText = TextChild("OwnValue", object);
        // The texts start dark, so the white of mode B's own tier shows.
        for (TavixEngine::GameObject* text : {row->positionText, row->valueText})
            game::AsClass<game::sp2dTextMesh>(text->GetComponent(game::TypeOf<game::sp2dTextMesh>()))
                ->ChangeColor(kDark);
        const std::pair<const char*, TavixEngine::GameObject**> looks[] = {
            {"ownHideA", &row->ownHideA},   {"lookA", &row->lookA},         {"ownLookA1", &row->ownLookA1},
            {"medal2A", &row->medal2A},     {"ownLookA2", &row->ownLookA2}, {"ownLookA3", &row->ownLookA3},
            {"medal3A", &row->medal3A},     {"medal1A", &row->medal1A},     {"medalOtherA", &row->medalOtherA},
            {"ownLookA4", &row->ownLookA4}, {"lookB", &row->lookB},         {"medal1B", &row->medal1B},
            {"medal2B", &row->medal2B},     {"medal3B", &row->medal3B},     {"medalOtherB", &row->medalOtherB},
            {"ownLookB1", &row->ownLookB1}, {"ownLookB2", &row->ownLookB2}, {"ownLookB3", &row->ownLookB3},
            {"ownLookB4", &row->ownLookB4}, {"ownHideB", &row->ownHideB},
        };
        tierLooks.clear();
        for (const auto& look : looks)
        {
            *look.second = Look(look.first, object);
            tierLooks[look.first] = *look.second;
        }
        return row;
    }
    // The names of the shown looks, the texts' renderers included, in name order.
    std::vector<std::string> ShownTierLooks(LeagueTierRow* row)
    {
        std::map<std::string, TavixEngine::GameObject*> all = tierLooks;
        all["positionText"] = row->positionText;
        all["valueText"] = row->valueText;
        std::vector<std::string> shown;
        for (const auto& [name, object] : all)
            if (Shown(object))
                shown.push_back(name);
        return shown;
    }
    static TavixEngine::Color ColourOf(TavixEngine::GameObject* holder)
    {
        auto* mesh = game::AsClass<game::sp2dTextMesh>(holder->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        return mesh->CurrentColor();
    }

    void SetUp() override
    {
        AccountFlowTest::SetUp();
        iconPrefab = IconPrefab();
    }

    TavixEngine::GameObject* iconPrefab = nullptr;
    std::map<std::string, TavixEngine::GameObject*> tierLooks;
};


} // namespace ranking_test
