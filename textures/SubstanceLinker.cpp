// Substance package linking: the packages of a batch of procedural materials pushed into one linker, their
// outputs shuffled into the channel arrangements their textures need, linked into one block and one shared kit
// handle.
#include <cstring>
#include <new>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/TextureFormat.h"
#include "textures/ProceduralMaterial.h"
#include "textures/SubstanceSystem.h"

namespace sub = tavix::substance;

namespace
{
// The material whose package is being pushed: the linker's UID callback rewrites its UIDs.
ProceduralMaterial* gPushedMaterial = nullptr;

// Links the packages of a batch of materials into one block and creates one handle that they
// share. While a package is pushed, OnLinkerUIDChanged rewrites the UIDs of the material in
// gPushedMaterial; ShuffleOutputs then puts each shuffled output's UID into the low half of its
// texture's UID, and PackSubstances selects those outputs, links them and finds each input's index
// in the handle. The steps depend on that order. PackSubstances returns nothing, so callers see a
// failure as the unusable flag on a material.
constexpr uint32_t kLinkerContextVersion = 0x10001;
constexpr uint32_t kLinkerTarget = 19;
constexpr uint32_t kShuffleMode = 2;

uint32_t High(uint64_t uid)
{
    return static_cast<uint32_t>(uid >> 32);
}
uint32_t Low(uint64_t uid)
{
    return static_cast<uint32_t>(uid);
}
// The high half keeps the UID that the package knows, while the low half holds the linker's
// current one. High 40 and low 40 with a new low of 900 gives high 40, low 900.
uint64_t WithLow(uint64_t uid, uint32_t low)
{
    return (uid & 0xFFFFFFFF00000000ull) | low;
}

// Both PVRTC formats share one code, and a format not listed gets 0.
uint32_t ShuffleFormatCode(int32_t textureFormat)
{
    switch (textureFormat)
    {
    case kTexFormatDXT1: return 1;
    case kTexFormatDXT5: return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return 7;
    case kTexFormatETC1_RGB4: return 11;
    default: return 0;
    }
}

// Fills a plain RGBA arrangement first and moves it to the texture's channel order at the end, so
// the branches need not know about ARGB.
sub::ShuffleDescriptor BuildShuffleDescriptor(const ProceduralTexture& texture, uint32_t source)
{
    sub::ShuffleDescriptor d;
    auto entry = [](uint32_t uid, uint32_t channel, float low, float high) {
        sub::ShuffleChannel c;
        c.sourceUID = uid;
        c.sourceChannel = channel;
        c.levelLow = low;
        c.levelHigh = high;
        return c;
    };
    sub::ShuffleChannel rgba[4];
    const int32_t lightmapFormat = texture.GetLightmapFormat();
    if (lightmapFormat == 3)
    {
        // Red, green and blue all read source channel 1 with reversed levels (1 to 0), and alpha
        // reads channel 0 with normal levels.
        rgba[0] = rgba[1] = rgba[2] = entry(source, 1, 1.0f, 0.0f);
        rgba[3] = entry(source, 0, 0.0f, 1.0f);
        d.useLevels = 1;
    }
    else if (lightmapFormat == 4)
    {
        // Channels keep their places here; green alone has its levels reversed.
        rgba[0] = entry(source, 0, 0.0f, 1.0f);
        rgba[1] = entry(source, 1, 1.0f, 0.0f);
        rgba[2] = entry(source, 2, 0.0f, 1.0f);
        rgba[3] = entry(source, 3, 0.0f, 1.0f);
        d.useLevels = 1;
    }
    else
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            rgba[c].sourceUID = source;
            rgba[c].sourceChannel = c;
        }
        // Alpha comes from the separate source only when one is set and its low half is not zero;
        // otherwise the texture's own output supplies it. A grayscale source is read from channel
        // 0.
        const uint32_t alphaLow = Low(texture.m_AlphaSourceUID);
        rgba[3].sourceUID = texture.AlphaSource != 0 && alphaLow != 0 ? alphaLow : source;
        rgba[3].sourceChannel = texture.AlphaSourceIsGrayscale ? 0 : 3;
        d.useLevels = 0;
    }
    // For ARGB32 each channel moves up one slot and alpha wraps round: red 0 to 1, green 1 to 2,
    // blue 2 to 3, alpha 3 to 0.
    const bool rotated = texture.GetGeneratedFormat() == kTexFormatARGB32;
    for (int c = 0; c < 4; ++c)
        d.channels[rotated ? (c + 1) % 4 : c] = rgba[c];
    return d;
}

void MarkUnusable(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->AddFlags(ProceduralMaterial::kFlagUnusable);
}

// Owns a linker and its context, so that an early return at any stage frees whatever had been
// created.
struct LinkerObjects
{
    sub::LinkerContext* context = nullptr;
    sub::Linker* linker = nullptr;

    ~LinkerObjects() { Release(); }
    void Release()
    {
        // The linker was created from the context, so it goes first. The pointers are cleared
        // below, which lets the destructor run harmlessly after an explicit Release.
        if (linker != nullptr)
            sub::LinkerRelease(linker);
        if (context != nullptr)
            sub::LinkerContextRelease(context);
        linker = nullptr;
        context = nullptr;
    }
    bool Create(bool withCallback)
    {
        // A failure at any of these steps may leave the context set; the destructor releases it.
        if (sub::LinkerContextCreate(&context, kLinkerContextVersion, kLinkerTarget) != 0)
            return false;
        if (withCallback && sub::LinkerContextSetCallback(context, sub::kCallbackLinkerUIDChanged,
                                                          reinterpret_cast<sub::CallbackFn>(&OnLinkerUIDChanged)) != 0)
            return false;
        return sub::LinkerCreate(&linker, context) == 0;
    }
};

// Reads the package's input identifiers from a kit handle made of the package alone.
bool ProbeInputIdentifiers(ProceduralMaterial& material)
{
    SubstanceArchive* archive = material.GetPackage();
    if (archive == nullptr)
        return false;
    // This linker gets no callback, so linking here does not go through OnLinkerUIDChanged.
    LinkerObjects probe;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!probe.Create(false) ||
        sub::LinkerPushPackage(probe.linker, archive->GetPackageData(), archive->GetPackageSize()) != 0 ||
        sub::LinkerLink(probe.linker, &bytes, &size) != 0)
        return false;
    SubstanceSystem* system = SubstanceSystem::Get();
    sub::Handle* handle = nullptr;
    if (sub::HandleCreate(&handle, system != nullptr ? system->GetContext() : nullptr, bytes, size, nullptr) == 0)
    {
        // The stored internalIndex is used as an index into this temporary handle. An input whose
        // description can't be read keeps the identifier it had.
        for (SubstanceInput& input : material.GetInputs())
        {
            sub::InputDesc desc;
            if (sub::HandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                input.internalIdentifier = desc.uid;
        }
        // The handle goes before the linker that supplied its bytes; the probe lives until the
        // return.
        sub::HandleRelease(handle);
    }
    return true;
}

// Tells which inputs were fixed as constants in the linker. PackSubstances accepts that the
// finished handle does not list them.
bool IsBakedConstant(const ProceduralMaterial& material, const SubstanceInput& input)
{
    return (material.GetFlags() & ProceduralMaterial::kFlagBakedConstants) != 0 &&
           (input.name == "$outputsize" || input.name == "$randomseed");
}

// Undoes the placement new in PackSubstances, hence the explicit destructor call. The handle is
// released before the data it was created over. Pass false for ownsData when the archive owns the
// block or none has been allocated yet.
void FreeLinked(LinkedSubstance* linked, bool ownsData)
{
    if (linked->handle != nullptr)
        sub::HandleRelease(linked->handle);
    if (ownsData)
        TAVIX_FREE(kMemSubstance, linked->linkedData);
    linked->~LinkedSubstance();
    TAVIX_FREE(kMemSubstance, linked);
}
} // namespace

// Acts on the material in gPushedMaterial and does nothing when that is null. Kind 0 changes
// texture UIDs, kind 1 an input's identifier.
void OnLinkerUIDChanged(void*, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = gPushedMaterial;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextureObjects())
        {
            if (texture == nullptr)
                continue;
            // The match is on the high half, which is never changed here, so a later report for
            // the same old UID still finds the texture. For 40 changing to 900, high stays 40 and
            // low becomes 900.
            if (High(texture->GetSubstanceTextureUID()) == oldUID)
                texture->SetSubstanceTextureUID(WithLow(texture->GetSubstanceTextureUID(), newUID));
            if (High(texture->m_AlphaSourceUID) == oldUID)
                texture->m_AlphaSourceUID = WithLow(texture->m_AlphaSourceUID, newUID);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldUID)
            {
                // internalIdentifier stays as it was so that the next link can start from it; the
                // first input that matches takes the new value.
                input.linkedIdentifier = newUID;
                break;
            }
    }
}

// Must run after the push, since the low halves read here are what the callback left. Stops at the
// first non-zero status and returns it; textures already handled keep their new UIDs.
int ShuffleOutputs(sub::Linker* linker, const std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t source = Low(texture->GetSubstanceTextureUID());
        // The unshuffled UID is kept on the texture before the low half is overwritten below.
        texture->SetSourceUID(source);
        const sub::ShuffleDescriptor descriptor = BuildShuffleDescriptor(*texture, source);
        uint32_t newUID = 0;
        const int status = sub::LinkerShuffle(linker, &newUID, ShuffleFormatCode(texture->GetGeneratedFormat()),
                                              texture->GetMipmaps(), kShuffleMode, &descriptor);
        if (status != 0)
            return status;
        texture->SetSubstanceTextureUID(WithLow(texture->GetSubstanceTextureUID(), newUID));
        // An input that alters the alpha source now alters this texture as well, as its alpha is
        // drawn from there. The sets hold high halves, which do not change from link to link.
        if (texture->AlphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(High(texture->m_AlphaSourceUID)) != 0)
                    input.alteredTexturesUID.insert(High(texture->GetSubstanceTextureUID()));
    }
    return 0;
}

void PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    // A direct change of a baked constant runs this on the caller's thread while the worker may link.
    SubstanceSystem* system = SubstanceSystem::Get();
    // Used when there is no system to supply a lock. The lock is held until return and so also
    // covers gPushedMaterial and the archives' pushed marks.
    static Mutex fallbackLock;
    MutexLock linkLock(system != nullptr ? system->GetLinkLock() : fallbackLock);

    // Declared after the lock, so it is destroyed before the lock is let go.
    LinkerObjects objects;
    if (!objects.Create(true))
    {
        ErrorString("Failed to initialize substance linker");
        MarkUnusable(materials);
        return;
    }
    std::vector<ProceduralMaterial*> batch;
    for (ProceduralMaterial* material : materials)
    {
        if ((material->GetFlags() & ProceduralMaterial::kFlagUnusable) != 0)
            continue;
        // Has to be set before the push, because the callback has no other way to know the
        // material.
        gPushedMaterial = material;
        // Low halves may still hold UIDs from an earlier link. Each goes back to its high half, so
        // an output whose UID the linker leaves alone is still addressed correctly: high 40, low
        // 900 becomes 40, 40.
        for (ProceduralTexture* texture : material->GetTextureObjects())
            if (texture != nullptr)
                texture->SetSubstanceTextureUID(WithLow(texture->GetSubstanceTextureUID(),
                                                        High(texture->GetSubstanceTextureUID())));
        std::vector<SubstanceInput>& inputs = material->GetInputs();
        // The first input stands for them all: a zero identifier there means that none have been
        // read yet.
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !ProbeInputIdentifiers(*material))
        {
            ErrorStringObject("Failed to initialize substance linker", material->GetInstanceID());
            material->AddFlags(ProceduralMaterial::kFlagUnusable);
            continue;
        }
        // The default for inputs whose UID the linker does not change; the callback overwrites the
        // others during the push.
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->GetTextureObjects())
            if (texture != nullptr)
                texture->m_AlphaSourceUID = WithLow(texture->m_AlphaSourceUID, High(texture->m_AlphaSourceUID));
        SubstanceArchive* archive = material->GetPackage();
        if (archive == nullptr)
        {
            // Loading behaviour 3 keeps a material without a package usable; there is nothing to link.
            continue;
        }
        const std::string& prototype = material->GetPrototypeName();
        // A package is pushed once for each prototype name in the batch. Three materials on one
        // archive with prototypes A, A and B cause two pushes.
        if (!archive->pushedMark || archive->pushedNames.count(prototype) == 0)
        {
            if (sub::LinkerPushPackage(objects.linker, archive->GetPackageData(), archive->GetPackageSize()) != 0)
            {
                ErrorStringObject("Failed to pack substance (LinkerPushPackage)", material->GetInstanceID());
                material->AddFlags(ProceduralMaterial::kFlagUnusable);
                continue;
            }
            archive->pushedMark = true;
        }
        archive->pushedNames.insert(prototype);
        if (const int code = ShuffleOutputs(objects.linker, material->GetTextureObjects(), inputs); code != 0)
        {
            ErrorString(FormatString("Failed to pack substance (ShuffleOutputs, %d)", code).c_str());
            material->AddFlags(ProceduralMaterial::kFlagUnusable);
            continue;
        }
        if ((material->GetFlags() & ProceduralMaterial::kFlagBakedConstants) != 0)
            for (SubstanceInput& input : inputs)
            {
                if (!IsBakedConstant(*material, input))
                    continue;
                int32_t values[4];
                // The cast drops fractions, so 2.9 becomes 2. All four components are passed,
                // whatever the input's type.
                for (int c = 0; c < 4; ++c)
                    values[c] = static_cast<int32_t>(input.value.scalar[c]);
                if (sub::LinkerSetConstantInput(objects.linker, input.linkedIdentifier,
                                                static_cast<uint32_t>(input.internalType), values) != 0)
                    break;
            }
        // Reached only by materials whose push and shuffle succeeded; the steps below work on
        // these alone.
        batch.push_back(material);
    }
    // A callback after this point finds no material and returns.
    gPushedMaterial = nullptr;

    // Walks all the materials and not just the batch, since one that failed after its push has
    // marked its archive too. A mark left behind would make the next batch skip a push it needs,
    // so each exit below calls this.
    auto clearArchives = [&materials]() {
        for (ProceduralMaterial* material : materials)
            if (SubstanceArchive* archive = material->GetPackage())
            {
                archive->pushedMark = false;
                archive->pushedNames.clear();
            }
    };
    if (!batch.empty())
    {
        // Clears the selection first, so that the outputs picked one by one below are the ones
        // linked.
        if (sub::LinkerSelect(objects.linker, sub::kSelectNone, 0) != 0)
        {
            ErrorString("Failed to pack substances (LinkerSelect)");
            MarkUnusable(batch);
            clearArchives();
            return;
        }
        // Going backwards keeps erase from disturbing the walk: removing index 1 of 3 moves the
        // old index 2 down, and that one has already been visited.
        for (size_t i = batch.size(); i-- > 0;)
        {
            ProceduralMaterial* material = batch[i];
            for (ProceduralTexture* texture : material->GetTextureObjects())
            {
                if (texture == nullptr)
                    continue;
                if (const int code = sub::LinkerSelect(objects.linker, sub::kSelectOne,
                                                       Low(texture->GetSubstanceTextureUID()));
                    code != 0)
                {
                    ErrorString(FormatString("Failed to pack substance (LinkerSelect, %d)", code).c_str());
                    material->AddFlags(ProceduralMaterial::kFlagUnusable);
                    batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
    }
    if (batch.empty())
    {
        clearArchives();
        return;
    }
    void* memory = TAVIX_MALLOC_ALIGNED(kMemSubstance, sizeof(LinkedSubstance), 32);
    if (memory == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkUnusable(batch);
        clearArchives();
        return;
    }
    // From here on a failing exit must also free this object through FreeLinked.
    auto* linked = new (memory) LinkedSubstance();
    ProceduralMaterial* first = batch.front();
    const std::string& prototype = first->GetPrototypeName();
    SubstanceArchive* firstArchive = first->GetPackage();
    // The archive keeps one block per prototype name, so it may be used only when the link holds a
    // single material; a larger batch would store other materials' outputs under that name.
    const bool fromPrototype = batch.size() == 1 &&
                               (first->GetFlags() & ProceduralMaterial::kFlagPrototypeLinked) != 0 &&
                               firstArchive != nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool archiveOwns = false;
    // A block saved by an earlier link is taken as it is, and LinkerLink is not called.
    if (fromPrototype && firstArchive->HasLinkedData(prototype))
    {
        bytes = firstArchive->GetLinkedData(prototype);
        size = firstArchive->GetLinkedDataSize(prototype);
        archiveOwns = true;
    }
    else
    {
        if (sub::LinkerLink(objects.linker, &bytes, &size) != 0)
        {
            ErrorStringObject("Failed to pack substances (LinkerLink)", first->GetInstanceID());
            MarkUnusable(batch);
            FreeLinked(linked, false);
            clearArchives();
            return;
        }
        if (fromPrototype)
        {
            // On success bytes moves to the archive's copy, which outlives the linker. On failure
            // it still points at the linker's result, which is copied below like that of an
            // ordinary batch.
            if (firstArchive->SaveLinkedData(prototype, bytes, static_cast<uint32_t>(size)))
            {
                bytes = firstArchive->GetLinkedData(prototype);
                archiveOwns = true;
            }
            else
                WarningString(FormatString("Failed to save SBSBIN data for material %s", first->GetName()).c_str());
        }
    }
    if (archiveOwns)
    {
        // The block is shared with the archive, not copied, so it must not be freed through this
        // object.
        linked->linkedData = const_cast<uint8_t*>(bytes);
        linked->linkedSize = size;
    }
    else
    {
        linked->linkedData = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemSubstance, size != 0 ? size : 1, 32));
        if (linked->linkedData == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            MarkUnusable(batch);
            FreeLinked(linked, false);
            clearArchives();
            return;
        }
        // The copy has to be made before objects.Release below, because the linker that produced
        // the bytes goes away there.
        memcpy(linked->linkedData, bytes, size);
        linked->linkedSize = size;
    }
    linked->archiveOwnsData = archiveOwns;
    clearArchives();
    objects.Release();

    if (sub::HandleCreate(&linked->handle, system != nullptr ? system->GetContext() : nullptr, linked->linkedData,
                          linked->linkedSize, nullptr) != 0)
    {
        ErrorStringObject("Failed to pack substances (HandleCreate)", first->GetInstanceID());
        MarkUnusable(batch);
        // Cleared so that FreeLinked does not try to release a handle that was not created.
        linked->handle = nullptr;
        FreeLinked(linked, !archiveOwns);
        return;
    }
    const uint32_t inputCount = sub::HandleInputCount(linked->handle);
    for (ProceduralMaterial* material : batch)
    {
        bool missing = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            // All ones marks an input as not found. Indices are looked up again because the handle
            // numbers the inputs of the whole batch, not those of one package.
            input.internalIndex = 0xFFFFFFFFu;
            for (uint32_t index = 0; index < inputCount; ++index)
            {
                sub::InputDesc desc;
                if (sub::HandleGetInputDesc(linked->handle, index, &desc) == 0 && desc.uid == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            }
            // A baked constant may be absent from the handle; any other absent input makes the
            // material unusable.
            if (input.internalIndex == 0xFFFFFFFFu && !IsBakedConstant(*material, input))
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (HandleGetInputDesc)", material->GetInstanceID());
            material->AddFlags(ProceduralMaterial::kFlagUnusable);
            continue;
        }
        // Each material that takes the shared object adds one reference; one with a missing input
        // is passed over and adds none.
        material->SetLinkedSubstance(linked);
        ++linked->referenceCount;
    }
    // No material took the object, so nobody else would free it. A block owned by the archive
    // stays there for a later link.
    if (linked->referenceCount == 0)
        FreeLinked(linked, !archiveOwns);
}
