// sp2dUISoundItem: one play handler per event, equal across subscriptions so that removing takes out the one added.
#include "game/sprites/sp2dUISoundItem.h"

#include "game/sprites/sp2dUIAudioManager.h"
#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/Audio.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Connects an item's down, up, click and release events to four clips. Enabling and disabling both
// run through Subscribe, which walks one table pairing each clip field with its play function and
// the item's add and remove methods. When an event fires, the play function reads the clip from
// the component at that moment and hands it to the audio manager. A clip replaced by another while
// enabled is therefore the one heard.
sp2dUISoundItem* SoundItemOf(ravlex::Object* target)
{
    return static_cast<sp2dUISoundItem*>(target);
}

void PlayDown(ravlex::Object* target) { sp2dUISoundItem::PlaySound(SoundItemOf(target)->downSound); }
void PlayUp(ravlex::Object* target) { sp2dUISoundItem::PlaySound(SoundItemOf(target)->upSound); }
void PlayClick(ravlex::Object* target) { sp2dUISoundItem::PlaySound(SoundItemOf(target)->clickSound); }
void PlayRelease(ravlex::Object* target) { sp2dUISoundItem::PlaySound(SoundItemOf(target)->releaseSound); }

} // namespace

void sp2dUISoundItem::OnEnable()
{
    Subscribe(true);
}

void sp2dUISoundItem::OnDisable()
{
    Subscribe(false);
}

void sp2dUISoundItem::Subscribe(bool add)
{
    // Without a live item there is nothing to subscribe to or to remove from.
    if (!TavixEngine::Alive(item))
        return;
    struct Entry {
        TavixEngine::AudioClip* clip;
        void (*play)(ravlex::Object*);
        void (sp2dUIItem::*addTo)(ravlex::Action*);
        void (sp2dUIItem::*removeFrom)(ravlex::Action*);
    };
    const Entry entries[] = {
        {downSound, &PlayDown, &sp2dUIItem::AddDownHandlers, &sp2dUIItem::RemoveDownHandlers},
        {upSound, &PlayUp, &sp2dUIItem::AddUpHandlers, &sp2dUIItem::RemoveUpHandlers},
        {clickSound, &PlayClick, &sp2dUIItem::AddClickHandlers, &sp2dUIItem::RemoveClickHandlers},
        {releaseSound, &PlayRelease, &sp2dUIItem::AddReleaseHandlers, &sp2dUIItem::RemoveReleaseHandlers},
    };
    for (const Entry& entry : entries)
    {
        // The same test decides adding and removing, so a field that is set at enable must still
        // be set at disable for its handler to be taken out.
        if (!TavixEngine::Alive(entry.clip))
            continue;
        ravlex::Action* handler = ravlex::Action::Create(this, entry.play);
        (item->*(add ? entry.addTo : entry.removeFrom))(handler);
    }
}

void sp2dUISoundItem::PlaySound(TavixEngine::AudioClip* clip)
{
    // A missing audio manager raises the null reference here instead of being passed over.
    ravlex::NullCheck(sp2dUIAudioManager::Current())->Play(clip);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dUISoundItem, "Assembly-CSharp.dll", "Game", "sp2dUISoundItem")
{
    b.Parent<game::sp2dUIBaseItemControl>();
    RAVLEX_FIELDS(downSound, upSound, clickSound, releaseSound);
    RAVLEX_METHODS(PlaySound);
}
