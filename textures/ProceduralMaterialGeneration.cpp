// ProceduralMaterial inputs and generation: input changes with their validation and change marks, and the one
// operation the substance worker runs per request: push changed inputs and wanted outputs, then compute.
#include <cmath>
#include <cstring>

#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "object/ObjectTableTryLock.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "core/Thread.h"
#include "textures/ProceduralMaterial.h"
#include "textures/SubstanceSystem.h"

namespace sub = tavix::substance;

namespace
{
// Serializes every input change of every procedural material.
Mutex& StaticSubstanceInputMutex()
{
    // The mutex is built on first use, and the language makes that construction happen once even
    // when two threads arrive together. It has to let the holding thread lock it again, because
    // QueueInputValue holds it while SetInputValue takes it.
    static Mutex mutex;
    return mutex;
}

bool IsIntegerKind(int32_t internalType)
{
    return internalType == sub::kInputInteger1 || internalType == sub::kInputInteger2 ||
           internalType == sub::kInputInteger3 || internalType == sub::kInputInteger4;
}

// SetInputValue and ApplyInputs both decide through this test, so a name added here is skipped
// while baked and also brings on a relink when it is set.
bool IsBakedConstantName(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// Kit image formats an image input may ask for: the intermediate image's format and the channels of the wide
// copy (0: no wide copy).
struct ImageFormatMapping
{
    int32_t kitFormat;
    int32_t imageFormat;
    int32_t wideChannels;
};
// Rows are found by a search on kitFormat, so their order is free. Where a wide copy is listed,
// its channel count equals the bytes per pixel of the image format: 4 for RGBA32, 3 for RGB24.
constexpr ImageFormatMapping kImageFormats[] = {
    {0, kTexFormatRGBA32, 0}, {1, kTexFormatDXT1, 0},  {8, kTexFormatRGB24, 0},  {9, kTexFormatDXT3, 0},
    {12, kTexFormatAlpha8, 0}, {16, kTexFormatRGBA32, 4}, {17, kTexFormatDXT5, 0}, {24, kTexFormatRGB24, 3},
};

// Returns a pointer into the static table, which stays valid for the whole run, or null for a
// format that is not listed.
const ImageFormatMapping* FindImageFormat(int32_t kitFormat)
{
    for (const ImageFormatMapping& mapping : kImageFormats)
        if (mapping.kitFormat == kitFormat)
            return &mapping;
    return nullptr;
}

// The object table, taken from the worker: a material being forgotten may hold it while it waits for the worker,
// so the worker gives up instead of blocking.
bool LockObjectTableFromWorker()
{
    // True means the table is held and the caller must unlock it on each way out; false means
    // nothing was taken. IsForgetting is asked again after each failed try, so a forget that
    // begins during the wait still ends it.
    SubstanceSystem* system = SubstanceSystem::Get();
    while (!TryLockObjectTable())
    {
        if (system != nullptr && system->IsForgetting())
            return false;
        ThreadSleep(0.001);
    }
    return true;
}
} // namespace

// Brings the value into the input's allowed form first, then compares it with the stored one. The
// comparison therefore sees what would really be stored: a value that clamps to the current one is
// no change. An unknown name is ignored without an error.
void ProceduralMaterial::SetInputValue(const std::string& name, const SubstanceInputValue& value)
{
    MutexLock lock(StaticSubstanceInputMutex());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    float scalar[4];
    memcpy(scalar, value.scalar, sizeof(scalar));
    // Kinds without components (images, unknown kinds) compare and copy within the four floats.
    uint32_t components = sub::InputComponentCount(static_cast<uint32_t>(input->internalType));
    const bool hasComponents = components != 0;
    if (!hasComponents)
        components = 4;
    // An input with a list of choices accepts only listed values and falls back to the first
    // entry. With the choices 1, 2 and 4, a value of 3 is stored as 1. The range clamp below is
    // not applied in this case.
    if (input->type == 7 && !input->enumValues.empty())
    {
        const int32_t chosen = static_cast<int32_t>(scalar[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            known = known || item.value == chosen;
        if (!known)
            scalar[0] = static_cast<float>(input->enumValues.front().value);
    }
    else if (hasComponents && IsIntegerKind(input->internalType))
    {
        const bool clamp = (input->flags & SubstanceInput::kClamp) != 0;
        const int32_t lo = static_cast<int32_t>(input->minimum);
        const int32_t hi = static_cast<int32_t>(input->maximum);
        for (uint32_t c = 0; c < components; ++c)
        {
            // Adding a half before the cast rounds a positive value to the nearest whole number,
            // and the clamp follows the rounding. With a range of 0 to 2, 2.6 becomes 3.1, then 3,
            // then 2.
            int32_t v = static_cast<int32_t>(scalar[c] + 0.5f);
            if (clamp)
                v = v < lo ? lo : std::min(v, hi);
            scalar[c] = static_cast<float>(v);
        }
    }
    else if (hasComponents && (input->flags & SubstanceInput::kClamp) != 0)
    {
        for (uint32_t c = 0; c < components; ++c)
        {
            if (scalar[c] < input->minimum)
                scalar[c] = input->minimum;
            else if (scalar[c] > input->maximum)
                scalar[c] = input->maximum;
        }
    }

    bool changed = false;
    // Setting a texture counts as a change even when the ID is the same one, so the next
    // generation pushes the image again and its pixels are read anew.
    if (input->type == 8)
    {
        if (input->value.texture.GetInstanceID() != value.texture)
            input->value.texture.SetInstanceID(value.texture);
        changed = true;
    }
    else if (memcmp(input->value.scalar, scalar, components * sizeof(float)) != 0)
    {
        // Only the components the kind has are compared and copied, so leftovers in the unused
        // floats of the caller's value cannot mark a change.
        memcpy(input->value.scalar, scalar, components * sizeof(float));
        changed = true;
    }
    if (changed)
    {
        // This mark is what ApplyInputs looks for on the next generation: its pass 0 pushes the
        // value and its pass 1 clears the mark.
        input->flags |= SubstanceInput::kChanged;
        if (m_LoadingBehavior == 4 || m_LoadingBehavior == 5)
            AddFlags(kFlagChangedSinceSave);
    }
    // A baked constant that changes is linked as a normal input from now on.
    if ((GetFlags() & kFlagBakedConstants) != 0 && IsBakedConstantName(input->name))
    {
        // ApplyInputs passes over the two baked names for as long as this flag is set, so it has
        // to be cleared before the material can take them as inputs. The old linked data is
        // released before the material is packed again.
        ClearFlags(kFlagBakedConstants);
        ReleaseLinkedSubstance();
        PackSubstances({this});
    }
}

// With a substance system the change is handed over as a request; without one it is applied on the
// spot. The name is looked up here first, so a change to an input the material does not have never
// reaches the system.
void ProceduralMaterial::QueueInputValue(const std::string& name, float x, float y, float z, float w)
{
    // Held across the hand-over: the system may apply the change at once, which takes the mutex again.
    MutexLock lock(StaticSubstanceInputMutex());
    if (FindInput(name) == nullptr)
        return;
    SubstanceInputValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->QueueInputChange(*this, name, value);
    else
        SetInputValue(name, value);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate < 1)
        return;
    const double t = time;
    if (t >= m_LastAnimationTime && t <= m_LastAnimationTime + m_AnimationUpdateRate / 1000.0)
        return;
    // Stores the actual time and not the end of the interval, so a long frame leads to one rebuild
    // and not to a series of them catching up.
    m_LastAnimationTime = time;
    // The time is queued ahead of the rebuild. A material without this input drops the value but
    // is still rebuilt.
    QueueInputValue("$time", time, 0.0f, 0.0f, 0.0f);
    Rebuild();
}

// Returns false only when there was nothing to compute. True covers an unusable material, a full
// answer from the cache and a computation that was started.
bool ProceduralMaterial::StartGeneration(GeneratedOutputs& outputs)
{
    if ((GetFlags() & kFlagUnusable) != 0)
        return true;
    std::set<uint32_t> cached;
    if (ReadCache(cached))
    {
        MutexLock lock(StaticSubstanceInputMutex());
        // The cache has answered the request, so inputs that were due a push no longer need one.
        // The kChanged marks are left as they are.
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~SubstanceInput::kMustPush;
        return true;
    }
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->BeginComputation();
    std::set<uint32_t> wanted;
    bool needStart = false;
    // The order of these steps matters. Pass 0 of the inputs reads the change marks and fills
    // wanted, which the outputs then need; pass 1 clears the marks, so it cannot come earlier. The
    // last ApplyOutputs has the final word on needStart. If a changed input alters no output, pass
    // 1 of the inputs sets needStart, the empty output list sets it back to false, and nothing is
    // computed unless kFlagGenerateAll is set.
    ApplyInputs(needStart, 0, wanted);
    if ((GetFlags() & kFlagGenerateAll) != 0)
        for (ProceduralTexture* texture : m_TextureObjects)
            if (texture != nullptr)
                wanted.insert(static_cast<uint32_t>(texture->GetSubstanceTextureUID() >> 32));
    ApplyOutputs(needStart, 0, wanted, cached);
    ApplyInputs(needStart, 1, wanted);
    ApplyOutputs(needStart, 1, wanted, cached);
    sub::Handle* handle = GetKitHandle();
    if ((GetFlags() & kFlagGenerateAll) != 0 || needStart)
    {
        if (sub::HandleStart(handle, 0) != 0)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        sub::HandleFlush(handle);
        WriteCache(outputs, cached);
        return true;
    }
    sub::HandleFlush(handle);
    return false;
}

// Pass 0 pushes the values of changed inputs and collects the outputs they alter. Pass 1 pushes no
// values: it sends the changed inputs as hints, asks for a start and clears the marks that pass 0
// relied on.
void ProceduralMaterial::ApplyInputs(bool& needStart, int32_t pass, std::set<uint32_t>& wanted)
{
    // A direct input change of a material that has just been linked may run on another thread.
    MutexLock lock(StaticSubstanceInputMutex());
    sub::Handle* handle = GetKitHandle();
    size_t imageCounter = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool isImage = input.internalType == sub::kInputImage;
        const size_t imageIndex = imageCounter;
        // Image inputs use the slots of m_TextureInputs in list order, so the count goes up before
        // any input is skipped. For a float followed by two images, the second image has slot 1
        // even when the first one is unchanged. ApplyTextureInput counts the same way, and the two
        // must agree.
        if (isImage)
            ++imageCounter;
        if ((GetFlags() & kFlagBakedConstants) != 0 && IsBakedConstantName(input.name))
            continue;
        if (pass == 1)
        {
            if ((input.flags & (SubstanceInput::kChanged | SubstanceInput::kUnread)) != 0)
            {
                // A hint names the input and its kind but carries no value, hence the null
                // pointer. An input marked kNoHint is left out of the hints yet still asks for a
                // start.
                if ((input.flags & SubstanceInput::kNoHint) == 0 &&
                    sub::HandleSetInput(handle, sub::kFlagHint, input.internalIndex,
                                        static_cast<uint32_t>(input.internalType), nullptr) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                needStart = true;
                input.flags &= ~SubstanceInput::kChanged;
            }
            if ((input.flags & SubstanceInput::kMustPush) != 0)
            {
                needStart = true;
                input.flags &= ~SubstanceInput::kMustPush;
            }
            continue;
        }
        if ((input.flags & (SubstanceInput::kChanged | SubstanceInput::kMustPush)) == 0)
            continue;
        int status = 0;
        bool pushed = true;
        switch (input.internalType)
        {
        case sub::kInputFloat1:
        case sub::kInputFloat2:
        case sub::kInputFloat3:
        case sub::kInputFloat4:
            status = sub::HandleSetInput(handle, 0, input.internalIndex, static_cast<uint32_t>(input.internalType),
                                         input.value.scalar);
            break;
        case sub::kInputInteger1:
        case sub::kInputInteger2:
        case sub::kInputInteger3:
        case sub::kInputInteger4:
        {
            // Values are stored as floats for each kind, but the kit is told here that it gets
            // integers, so they must be converted first. All four are converted, while the kind
            // passed along says how many count.
            int32_t values[4];
            for (int c = 0; c < 4; ++c)
                values[c] = static_cast<int32_t>(input.value.scalar[c]);
            status = sub::HandleSetInput(handle, 0, input.internalIndex, static_cast<uint32_t>(input.internalType),
                                         values);
            break;
        }
        case sub::kInputImage:
            if (imageIndex >= m_TextureInputs.size())
            {
                ErrorStringObject("failed to apply substance input image", GetInstanceID());
                pushed = false;
                break;
            }
            {
                // No pixels: the kit asks for them through the image callback while it computes, so it never
                // keeps a pointer into an image that is freed after the computation.
                sub::ImageInput descriptor;
                status = sub::HandleSetInput(handle, 0, input.internalIndex, sub::kInputImage, &descriptor);
            }
            break;
        default:
            ErrorStringObject("unsupported substance input type", GetInstanceID());
            pushed = false;
            break;
        }
        if (pushed && status != 0)
            ErrorStringObject("Failed to apply substance input", GetInstanceID());
        // Reached by each input that was due a push, whether or not the kit accepted it. As wanted
        // is a set, an output altered by two inputs is asked for once.
        wanted.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Turns wanted into the list of linked outputs and pushes it, leaving out the ones the cache
// already supplied. Both passes build the list the same way and differ in the flags given to the
// kit.
void ProceduralMaterial::ApplyOutputs(bool& needStart, int32_t pass, std::set<uint32_t>& wanted,
                                      const std::set<uint32_t>& cached)
{
    // A texture that reports a width of 0 is wanted whichever inputs changed, and it asks for a
    // start by itself.
    if (pass == 0)
        for (ProceduralTexture* texture : m_TextureObjects)
            if (texture != nullptr && texture->GetPixelWidth() == 0)
            {
                wanted.insert(static_cast<uint32_t>(texture->GetSubstanceTextureUID() >> 32));
                needStart = true;
            }
    SubstanceSystem* system = SubstanceSystem::Get();
    // The map is rebuilt in each pass, so it holds the outputs of this request alone and no
    // texture from an earlier one.
    if (system != nullptr)
        system->GetOutputMap().clear();
    std::vector<uint32_t> list;
    for (ProceduralTexture* texture : m_TextureObjects)
    {
        if (texture == nullptr)
            continue;
        // The 64-bit UID holds two numbers. The upper half is matched against wanted and cached;
        // the lower half names the linked output for the kit and is the key of the output map. For
        // 0x0000000500000102 these are 5 and 258.
        const uint32_t uid = static_cast<uint32_t>(texture->GetSubstanceTextureUID() >> 32);
        if (wanted.count(uid) == 0 || cached.count(uid) != 0)
            continue;
        const uint32_t linked = static_cast<uint32_t>(texture->GetSubstanceTextureUID());
        if (system != nullptr)
            system->GetOutputMap()[linked] = texture;
        list.push_back(linked);
    }
    if (list.empty())
    {
        wanted.clear();
        needStart = false;
        return;
    }
    if (sub::HandlePushOutputs(GetKitHandle(), pass == 0 ? 2u : 0x802u, list.data(),
                               static_cast<uint32_t>(list.size())) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

// Finds the slot of the image input the kit asks for, copies the texture's pixels into the slot's
// own image and describes that image to the kit. On an early return the descriptor stays as the
// caller passed it.
void ApplyTextureInput(ProceduralMaterial& material, uint32_t inputIndex, sub::ImageInput& descriptor)
{
    size_t position = 0;
    const SubstanceInput* found = nullptr;
    for (const SubstanceInput& input : material.GetInputs())
    {
        // The match is tested before the count goes up, so position is the number of image inputs
        // ahead of the one found.
        if (input.internalIndex == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == sub::kInputImage)
            ++position;
    }
    std::vector<TextureInputSlot>& slots = material.GetTextureInputs();
    if (found == nullptr || position >= slots.size())
    {
        ErrorStringObject("Failed to push Substance texture input", material.GetInstanceID());
        return;
    }
    TextureInputSlot& slot = slots[position];
    // The kit takes RGBA32 pixels at any size (it scales them): the texture's own size, one pixel without one.
    constexpr int32_t kRequestedKitFormat = 0;
    const ImageFormatMapping* mapping = FindImageFormat(kRequestedKitFormat);
    if (mapping == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", material.GetInstanceID());
        return;
    }

    if (!LockObjectTableFromWorker())
        return;
    // The cast gives null for a missing object as well as for one that is not a Texture2D; both
    // end up as a single transparent black pixel. The table stays locked until the last use of
    // this pointer.
    auto* texture = dynamic_cast<Texture2D*>(FindLoadedObject(slot.texture));
    const int32_t width = texture != nullptr ? std::max(texture->GetDataWidth(), 1) : 1;
    const int32_t height = texture != nullptr ? std::max(texture->GetDataHeight(), 1) : 1;
    // The image is kept between computations and reshaped only when the size or format differs.
    // Its pixels are written afresh each time, because the texture may have changed without
    // changing size.
    if (slot.requestedWidth != width || slot.requestedHeight != height || slot.requestedFormat != kRequestedKitFormat ||
        slot.image == nullptr)
    {
        slot.requestedWidth = width;
        slot.requestedHeight = height;
        slot.requestedFormat = kRequestedKitFormat;
        if (slot.image == nullptr)
            slot.image = new PixelImage();
        slot.image->Reformat(width, height, mapping->imageFormat, true);
        if (slot.buffer != nullptr)
        {
            TAVIX_FREE(kMemSubstance, slot.buffer);
            slot.buffer = nullptr;
        }
        if (mapping->wideChannels != 0)
        {
            slot.buffer = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(
                kMemSubstance, size_t(width) * size_t(height) * size_t(mapping->wideChannels) * 2, 16));
            if (slot.buffer == nullptr)
            {
                UnlockObjectTable();
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
        }
    }
    const PixelImageView view = slot.image->View();
    if (texture == nullptr)
        view.Clear(0, 0, 0, 0, kClearColor | kClearAlpha);
    else if (texture->CopyToImage(view, 0))
        view.FlipVertically();
    else
    {
        // Everything the messages need is read while the table is still locked. Whether the
        // texture holds raw data tells apart pixels that cannot be unpacked and pixels that are
        // not in memory.
        const InstanceID textureID = texture->GetInstanceID();
        const bool holdsPixels = texture->GetRawImageDataSize() != 0;
        ErrorStringObject("Incorrect ProceduralMaterial input", material.GetInstanceID());
        if (holdsPixels)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should "
                              "switch it to RAW, then reimport the material",
                              textureID);
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              textureID);
        // Opaque red makes the failed input visible in the result and keeps old pixels in the
        // reused image from being shown.
        view.Clear(255, 0, 0, 255, kClearColor | kClearAlpha);
    }
    // From here on only the slot's own image is used, so the table can be given back before the
    // rest of the work.
    UnlockObjectTable();
    const uint8_t* pixels = slot.image->GetPixels();
    if (mapping->wideChannels != 0 && slot.buffer != nullptr && pixels != nullptr)
    {
        const size_t values = size_t(width) * size_t(height) * size_t(mapping->wideChannels);
        auto* wide = reinterpret_cast<uint16_t*>(slot.buffer);
        for (size_t i = 0; i < values; ++i)
            wide[i] = static_cast<uint16_t>(pixels[i] * 257u);
    }
    slot.descriptor.width = static_cast<uint32_t>(width);
    slot.descriptor.height = static_cast<uint32_t>(height);
    // This is a pointer into the slot's image and not a copy, so the image must not be reshaped or
    // freed while the kit still reads from it.
    slot.descriptor.pixels = pixels;
    descriptor = slot.descriptor;
}
