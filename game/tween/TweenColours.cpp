// TweenColours: the colour and audio tweens and their operations. A colour tween changes whatever shows the object
// (a GUI texture, a GUI text's material, every material of a renderer, or a light), and its operations reach the
// object's whole subtree; an audio tween changes the volume and pitch of an audio source.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Light.h"
#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using TavixEngine::Color;
using TavixEngine::GameObject;
using TavixEngine::Vector3;
using Table = ravlex::Hashtable;
using namespace TweenText;

// Every operation here works on an argument table: it normalizes the table, fills in what the kind
// needs and hands it to LaunchTween. A Prepare method later turns the table into start, end and
// current values, and the matching Apply method eases between them at each step, so it needs the
// preparation's ColorValues, or TargetAudio and Vector2Values. The From operations put the given
// state on the object at once and store the former state in the table as the end, so the same
// forward tween runs back to it. A clip shot eases nothing and only takes its running time from
// the clip.
constexpr int32_t kStart = 0;
constexpr int32_t kEnd = 1;
// Steps write only this column. Start and end stay as prepared, so each step is worked out from
// the same two values and rounding does not build up.
constexpr int32_t kCurrent = 2;

// The shader property texts of ColorPropertyName, by member number.
constexpr const char* kColorPropertyTexts[] = {"_Color"};

// Replaces the value when the key is already there; TweenColorFrom relies on this to put the
// previous colour over the given one.
void Store(Table* args, const char* key, ravlex::Object* value)
{
    args->set_Item(TweenKey(key), value);
}

GameObject* OwnObject(TweenEngine& tween)
{
    return static_cast<GameObject*>(tween.GetGameObject());
}

// What shows an object's colour, the first that is there: one of these is set, the others are null.
struct ColourHolder {
    TavixEngine::GUITexture* texture = nullptr;
    TavixEngine::GUIText* text = nullptr;
    TavixEngine::Renderer* renderer = nullptr;
    TavixEngine::Light* light = nullptr;
};

// The order of the tests decides: an object with both a renderer and a light counts as a renderer,
// and its light is left alone. With none of the four alive, all fields stay null.
ColourHolder HolderOf(GameObject* target)
{
    ColourHolder holder;
    auto* texture = static_cast<TavixEngine::GUITexture*>(target->get_guiTexture());
    auto* text = static_cast<TavixEngine::GUIText*>(target->get_guiText());
    auto* renderer = static_cast<TavixEngine::Renderer*>(target->get_renderer());
    auto* light = static_cast<TavixEngine::Light*>(target->get_light());
    if (TavixEngine::Alive(texture))
        holder.texture = texture;
    else if (TavixEngine::Alive(text))
        holder.text = text;
    else if (TavixEngine::Alive(renderer))
        holder.renderer = renderer;
    else if (TavixEngine::Alive(light))
        holder.light = light;
    return holder;
}

ravlex::ArrayOf<TavixEngine::Material*>* MaterialsOf(TavixEngine::Renderer* renderer)
{
    return static_cast<ravlex::ArrayOf<TavixEngine::Material*>*>(renderer->get_materials());
}

// A number outside the text table falls back to the first text instead of reading past the end; a
// negative one turns into a huge size_t and falls back too.
ravlex::String* PropertyText(TweenEngine& tween)
{
    const auto index = static_cast<size_t>(tween.ColorProperty);
    return TweenKey(index < sizeof(kColorPropertyTexts) / sizeof(kColorPropertyTexts[0]) ? kColorPropertyTexts[index]
                                                                                        : kColorPropertyTexts[0]);
}

// The end colour: ArgColor, else the channel keys; then ArgAmount, else ArgAlpha, as its alpha.
Color EndColor(Table* args, Color end)
{
    // The incoming end is the start colour, so whatever the table leaves out does not change. From
    // (1, 0, 0, 1) with only ArgAlpha 0 the end is (1, 0, 0, 0). An ArgAmount or ArgAlpha also
    // overrides the alpha inside ArgColor.
    end = GivenColor(args, end);
    if (HasArg(args, ArgAmount))
        end.a = FloatArg(args, ArgAmount);
    else if (HasArg(args, ArgAlpha))
        end.a = FloatArg(args, ArgAlpha);
    return end;
}

TweenEngine::ColorRow* NewRow(Color start, Color end)
{
    auto* row = ravlex::NewArray<Color>(3);
    (*row)[kStart] = start;
    (*row)[kEnd] = end;
    (*row)[kCurrent] = start;
    return row;
}

// Column `column` of every row to whatever shows the object, tested again in the preparation's order.
void WriteColumn(TweenEngine& tween, int32_t column)
{
    const ColourHolder holder = HolderOf(OwnObject(tween));
    ravlex::ArrayOf<TweenEngine::ColorRow*>& rows = *tween.ColorValues;
    // Needs at least one row, which ApplyObjectColour checks before it calls. Every holder but a
    // renderer uses this first row alone.
    const Color first = (*rows[0])[column];
    if (TavixEngine::Alive(holder.texture))
        holder.texture->SetColor(first);
    else if (TavixEngine::Alive(holder.text))
        holder.text->get_material()->SetMainColor(first);
    else if (TavixEngine::Alive(holder.renderer))
    {
        ravlex::ArrayOf<TavixEngine::Material*>* materials = MaterialsOf(holder.renderer);
        // Row j belongs to material j. The materials are fetched anew at each write, so their
        // number may differ from the prepared rows; with 3 rows and 2 materials, the third row is
        // simply not used.
        for (int32_t j = 0; j < materials->Length() && j < rows.Length(); ++j)
            ravlex::NullCheck((*materials)[j])->SetColorByName(PropertyText(tween), (*rows[j])[column]);
    }
    else if (TavixEngine::Alive(holder.light))
        holder.light->SetColor(first);
}

void AddLinearEase(Table* args)
{
    if (!HasArg(args, ArgEase))
        Store(args, ArgEase, ravlex::BoxValue(EaseKind::Linear));
}

// The From operations use MethodTo as well: they have already swapped the two states, so the tween
// only has to run towards the end in the table.
void Launch(GameObject* target, Table* args, const char* kind)
{
    Store(args, ArgKind, TweenKey(kind));
    Store(args, ArgMethod, TweenKey(MethodTo));
    TweenEngine::LaunchTween(target, args);
}

// The children rule: unless ArgIncludeChildren is false, each direct child, in child order, gets the operation with
// a shallow copy of the table that carries ArgIsChildCopy; each child handles its own children.
void ForEachChild(GameObject* target, Table* args, void (*operation)(GameObject*, Table*))
{
    if (HasArg(args, ArgIncludeChildren) && !ravlex::UnboxValue<bool>(ArgValue(args, ArgIncludeChildren)))
        return;
    TavixEngine::Transform* self = TransformOf(target);
    // The operation calls this function again for the child, so the walk goes depth first and a
    // whole branch is launched before the next sibling.
    for (int32_t i = 0; i < self->GetChildCount(); ++i)
    {
        // Each child needs its own table because the operations change it: Launch stores the kind
        // and method, and TweenColorFrom stores its object's previous colour and takes the alpha
        // out. In a shared table one object's values would reach the others.
        auto* copy = ravlex::New<Table>();
        for (ravlex::DictionaryEntry entry : *args)
            copy->set_Item(entry._key, entry._value);
        // SendCallback sends nothing for a table with this key, so the start, update and complete
        // callbacks come once, from the object the operation was called on, and not again from
        // each child.
        copy->set_Item(TweenKey(ArgIsChildCopy), ravlex::BoxValue(true));
        operation(ChildObject(self, i), copy);
    }
}

// The audio source of the table, else of the object; null when neither has one.
TavixEngine::AudioSource* SourceFor(GameObject* target, Table* args)
{
    // A source in the table wins over the object's own. A null entry raises an error, while an
    // object without a source gives null, which the callers test for.
    if (HasArg(args, ArgAudioSource))
        return static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(
            ravlex::CastClass(ArgValue(args, ArgAudioSource), ravlex::ClassOf<TavixEngine::AudioSource>())));
    auto* source = static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(target)->get_audio());
    return TavixEngine::Alive(source) ? source : nullptr;
}

} // namespace

// Returns false and leaves the colour untouched when nothing shows one. TweenColorFrom ignores the
// result and then goes on with its default colour.
bool ReadShownColor(GameObject* target, Color& color)
{
    const ColourHolder holder = HolderOf(target);
    if (TavixEngine::Alive(holder.texture))
        color = holder.texture->GetColor();
    else if (TavixEngine::Alive(holder.text))
        color = holder.text->get_material()->GetMainColor();
    else if (TavixEngine::Alive(holder.renderer))
        color = holder.renderer->get_material()->GetMainColor();
    else if (TavixEngine::Alive(holder.light))
        color = holder.light->GetColor();
    else
        return false;
    return true;
}

void WriteShownColor(GameObject* target, Color color)
{
    const ColourHolder holder = HolderOf(target);
    if (TavixEngine::Alive(holder.texture))
        holder.texture->SetColor(color);
    else if (TavixEngine::Alive(holder.text))
        holder.text->get_material()->SetMainColor(color);
    else if (TavixEngine::Alive(holder.renderer))
        holder.renderer->get_material()->SetMainColor(color);
    else if (TavixEngine::Alive(holder.light))
        holder.light->SetColor(color);
}

bool HasArg(Table* args, const char* key)
{
    return args->ContainsKey(TweenKey(key));
}

ravlex::Object* ArgValue(Table* args, const char* key)
{
    return args->get_Item(TweenKey(key));
}

// The entry must hold a boxed float; the callers here test HasArg first.
float FloatArg(Table* args, const char* key)
{
    return ravlex::UnboxValue<float>(ArgValue(args, key));
}

// Axes without a key keep their value: (1, 2, 3) with only ArgY 5 becomes (1, 5, 3).
Vector3 WithAxisKeys(Table* args, Vector3 value)
{
    if (HasArg(args, ArgX))
        value.x = FloatArg(args, ArgX);
    if (HasArg(args, ArgY))
        value.y = FloatArg(args, ArgY);
    if (HasArg(args, ArgZ))
        value.z = FloatArg(args, ArgZ);
    return value;
}

Color GivenColor(Table* args, Color color)
{
    // A whole colour ends the search, so channel keys beside it have no effect.
    if (HasArg(args, ArgColor))
        return ravlex::UnboxValue<Color>(ArgValue(args, ArgColor));
    const char* keys[] = {ArgColorR, ArgColorG, ArgColorB, ArgColorA};
    // Same order as the keys above, since one index serves both arrays. The pointers lead into the
    // by-value parameter, so the caller's colour is not changed.
    float* channels[] = {&color.r, &color.g, &color.b, &color.a};
    for (int32_t c = 0; c < 4; ++c)
        if (HasArg(args, keys[c]))
            *channels[c] = FloatArg(args, keys[c]);
    return color;
}

void TweenEngine::PrepareObjectColour()
{
    const ColourHolder holder = HolderOf(OwnObject(*this));
    // A renderer is handled apart from the other holders because each of its materials gets its
    // own row and so keeps its own start colour.
    if (TavixEngine::Alive(holder.renderer))
    {
        ravlex::ArrayOf<TavixEngine::Material*>* materials = MaterialsOf(holder.renderer);
        ColorValues = ravlex::NewArray<ColorRow*>(materials->Length());
        for (int32_t i = 0; i < materials->Length(); ++i)
        {
            const Color c = ravlex::NullCheck((*materials)[i])->GetColorByName(PropertyText(*this));
            (*ColorValues)[i] = NewRow(c, c);
        }
    }
    else if (Color c{}; ReadShownColor(OwnObject(*this), c))
    {
        ColorValues = ravlex::NewArray<ColorRow*>(1);
        (*ColorValues)[0] = NewRow(c, c);
    }
    else
    {
        // Nothing shows a colour: the tween runs its time and changes nothing.
        ColorValues = ravlex::NewArray<ColorRow*>(1);
        (*ColorValues)[0] = NewRow(Color{}, Color{});
    }
    // Each end still equals its row's start here, so only the given channels change. Two materials
    // of different colours with ArgAlpha 0 both fade out, each in its own colour.
    for (ColorRow* row : *ColorValues)
        (*row)[kEnd] = EndColor(Args, (*row)[kEnd]);
}

void TweenEngine::ApplyObjectColour()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    for (ColorRow* row : *ColorValues)
    {
        const Color from = (*row)[kStart], to = (*row)[kEnd];
        Color& current = (*row)[kCurrent];
        current.r = ease->Invoke(from.r, to.r, Progress);
        current.g = ease->Invoke(from.g, to.g, Progress);
        current.b = ease->Invoke(from.b, to.b, Progress);
        current.a = ease->Invoke(from.a, to.a, Progress);
    }
    // A renderer without materials has no rows, and WriteColumn would read the first one.
    if (ColorValues->Length() == 0)
        return;
    WriteColumn(*this, kCurrent);
    // The exact comparison works because FinishTween sets Progress to exactly 1 or 0 after an
    // overshoot such as 1.03. Writing the end column then makes the object land on the exact end
    // colour, whatever the ease returned.
    if (Progress == 1.0f)
        WriteColumn(*this, kEnd);
}

void TweenEngine::PrepareSourceAudio()
{
    TavixEngine::AudioSource* source = SourceFor(OwnObject(*this), Args);
    if (!TavixEngine::Alive(source))
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgNoAudioSource));
        RemoveTween();
        return;
    }
    TargetAudio = source;
    // Volume travels in x and pitch in y, here and in ApplySourceAudio.
    Vector2 start;
    start.x = source->get_volume();
    start.y = source->get_pitch();
    // A value the table does not give stays constant: from volume 0.8 and pitch 1, with only
    // ArgPitch 2, the end is (0.8, 2).
    Vector2 end = start;
    if (HasArg(Args, ArgVolume))
        end.x = FloatArg(Args, ArgVolume);
    if (HasArg(Args, ArgPitch))
        end.y = FloatArg(Args, ArgPitch);
    Vector2Values = ravlex::NewArray<Vector2>(3);
    (*Vector2Values)[kStart] = start;
    (*Vector2Values)[kEnd] = end;
    (*Vector2Values)[kCurrent] = start;
}

void TweenEngine::ApplySourceAudio()
{
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    auto* source = static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(TargetAudio));
    const Vector2 from = (*Vector2Values)[kStart], to = (*Vector2Values)[kEnd];
    Vector2& current = (*Vector2Values)[kCurrent];
    current.x = ease->Invoke(from.x, to.x, Progress);
    current.y = ease->Invoke(from.y, to.y, Progress);
    source->set_volume(current.x);
    source->set_pitch(current.y);
    if (Progress == 1.0f)
    {
        source->set_volume(to.x);
        source->set_pitch(to.y);
    }
}

void TweenEngine::PrepareClipShot()
{
    TavixEngine::AudioSource* source = nullptr;
    if (HasArg(Args, ArgAudioSource))
    {
        ravlex::Object* given = ravlex::NullCheck(ArgValue(Args, ArgAudioSource));
        // Stricter than the cast in SourceFor: the entry must be exactly an AudioSource.
        if (!ravlex::IsExactInstance(given, ravlex::ClassOf<TavixEngine::AudioSource>()))
            ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
        source = static_cast<TavixEngine::AudioSource*>(given);
    }
    else
    {
        GameObject* self = OwnObject(*this);
        source = static_cast<TavixEngine::AudioSource*>(self->get_audio());
        if (!TavixEngine::Alive(source))
        {
            source = static_cast<TavixEngine::AudioSource*>(
                self->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::AudioSource>())));
            // The sound is started by BeginTween through PlayOneShot, so the added source must not
            // play by itself.
            ravlex::NullCheck(source)->set_playOnAwake(false);
        }
    }
    TargetAudio = source;
    auto* clip = static_cast<TavixEngine::AudioClip*>(
        ravlex::CastClass(ArgValue(Args, ArgAudioClip), ravlex::ClassOf<TavixEngine::AudioClip>()));
    // BeginTween reads the clip back from the source when it plays, so it has to be set here.
    source->set_clip(clip);
    if (HasArg(Args, ArgVolume))
        source->set_volume(FloatArg(Args, ArgVolume));
    // Must come before the duration is worked out, which divides by the source's pitch: a 3 second
    // clip at pitch 1.5 runs for 2 seconds.
    if (HasArg(Args, ArgPitch))
        source->set_pitch(FloatArg(Args, ArgPitch));
    // Without a clip there is no length to read.
    Duration = ravlex::NullCheck(clip)->get_length() / source->get_pitch();
}

// Empty but needed as a step function: BeginTween starts stepping only when there is one, and the
// steps carry the tween through the clip's duration to its finish.
void TweenEngine::ApplyClipShot() {}

void TweenEngine::PlayClipShot(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    Store(args, ArgKind, TweenKey(KindClipShot));
    LaunchTween(target, args);
}

void TweenEngine::PlayClipShot(GameObject* target, TavixEngine::AudioClip* clip, float delay)
{
    auto* items = ravlex::NewArray<ravlex::Object*>(4);
    (*items)[0] = TweenKey(ArgAudioClip);
    (*items)[1] = clip;
    (*items)[2] = TweenKey(ArgStartDelay);
    (*items)[3] = ravlex::BoxValue(delay);
    PlayClipShot(target, MakeArgs(items));
}

void TweenEngine::TweenColorTo(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    // Runs before this object's ease, kind and method are stored, so the copies hold only the
    // caller's arguments and each child adds its own.
    ForEachChild(target, args, &TweenColorTo);
    AddLinearEase(args);
    Launch(target, args, KindColor);
}

void TweenEngine::TweenColorFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    ForEachChild(target, args, &TweenColorFrom);
    AddLinearEase(args);
    Color previous{};
    // Has to be read before WriteShownColor below replaces it.
    ReadShownColor(ravlex::NullCheck(target), previous);
    Color given = GivenColor(args, previous);
    // The alpha is taken out of the table: the tween runs back to the previous colour, alpha included.
    if (HasArg(args, ArgAmount))
    {
        given.a = FloatArg(args, ArgAmount);
        args->Remove(TweenKey(ArgAmount));
    }
    else if (HasArg(args, ArgAlpha))
    {
        given.a = FloatArg(args, ArgAlpha);
        args->Remove(TweenKey(ArgAlpha));
    }
    // Shown at once, even when a start delay follows, and the preparation later reads it from the
    // object as the start.
    WriteShownColor(target, given);
    // Becomes the end colour. For a red object of alpha 1 and a given ArgAlpha 0, the object turns
    // to alpha 0 now and the table says red with alpha 1. Channel keys left in the table do no
    // harm, since GivenColor takes ArgColor first.
    Store(args, ArgColor, ravlex::BoxValue(previous));
    Launch(target, args, KindColor);
}

void TweenEngine::TweenAlphaTo(GameObject* target, Table* args)
{
    TweenColorTo(target, args);
}

void TweenEngine::TweenAlphaFrom(GameObject* target, Table* args)
{
    TweenColorFrom(target, args);
}

// Does not reach the children, unlike the colour operations. A missing source is noticed only in
// PrepareSourceAudio, when the tween begins.
void TweenEngine::TweenSoundTo(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    AddLinearEase(args);
    Launch(target, args, KindAudio);
}

void TweenEngine::TweenSoundFrom(GameObject* target, Table* args)
{
    args = NormalizeArguments(args);
    TavixEngine::AudioSource* source = SourceFor(target, args);
    if (!TavixEngine::Alive(source))
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgSoundFromNoSource));
        // Leaves before Launch, so no tween is made.
        return;
    }
    const float volume = source->get_volume(), pitch = source->get_pitch();
    const float newVolume = HasArg(args, ArgVolume) ? FloatArg(args, ArgVolume) : volume;
    const float newPitch = HasArg(args, ArgPitch) ? FloatArg(args, ArgPitch) : pitch;
    source->set_volume(newVolume);
    source->set_pitch(newPitch);
    // Both former values are stored, even if the caller gave only one. With volume 0.8 and a given
    // 0, the source falls silent now and the tween brings it back to 0.8.
    Store(args, ArgVolume, ravlex::BoxValue(volume));
    Store(args, ArgPitch, ravlex::BoxValue(pitch));
    AddLinearEase(args);
    Launch(target, args, KindAudio);
}

// The short forms only build a table and call the table form, so the same rules for children and
// ease hold for them.
void TweenEngine::TweenColorTo(GameObject* target, Color color, float duration)
{
    TweenColorTo(target, ShortFormTable({{ArgColor, ravlex::BoxValue(color)}}, duration));
}

void TweenEngine::TweenColorFrom(GameObject* target, Color color, float duration)
{
    TweenColorFrom(target, ShortFormTable({{ArgColor, ravlex::BoxValue(color)}}, duration));
}

void TweenEngine::TweenAlphaTo(GameObject* target, float alpha, float duration)
{
    TweenAlphaTo(target, ShortFormTable({{ArgAlpha, ravlex::BoxValue(alpha)}}, duration));
}

void TweenEngine::TweenAlphaFrom(GameObject* target, float alpha, float duration)
{
    TweenAlphaFrom(target, ShortFormTable({{ArgAlpha, ravlex::BoxValue(alpha)}}, duration));
}

void TweenEngine::TweenSoundTo(GameObject* target, float volume, float pitch, float duration)
{
    TweenSoundTo(target, ShortFormTable({{ArgVolume, ravlex::BoxValue(volume)}, {ArgPitch, ravlex::BoxValue(pitch)}},
                                        duration));
}

void TweenEngine::TweenSoundFrom(GameObject* target, float volume, float pitch, float duration)
{
    TweenSoundFrom(target, ShortFormTable({{ArgVolume, ravlex::BoxValue(volume)}, {ArgPitch, ravlex::BoxValue(pitch)}},
                                          duration));
}

} // namespace game
