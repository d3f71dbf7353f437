// AudioCustomFilter: the script filter's unit, its read callback on the mixer thread, and the script sample buffers.
#include "audio/AudioCustomFilter.h"

#include <cstring>

// The kit's headers first: its ErrorString function meets the engine's log macro of that name otherwise.
#include "kits/audio/DSP.h"
#include "kits/audio/System.h"

#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "core/ThreadID.h"
#include "object/Object.h"
#include "scripting/ForeignThreadAttachment.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

namespace
{
constexpr int32_t kSampleBytes = static_cast<int32_t>(sizeof(float));

void LogUnitFailure(int result)
{
    if (result != audiokit::kOk)
        ErrorString(AudioKitErrorText(result));
}

// The calling thread attached to the script runtime for one block: the main thread always is; another thread takes
// one of the foreign-thread slots and gives it back when the block is done.
class BlockAttachment
{
public:
    explicit BlockAttachment(ScriptingDomainPtr domain)
    {
        if (IsMainThread())
            attached = true;
        else
            attached = acquired = AcquireThreadScriptingAttachment(domain) != 0;
    }
    ~BlockAttachment()
    {
        if (acquired)
            ReleaseThreadScriptingAttachment();
    }
    BlockAttachment(const BlockAttachment&) = delete;
    BlockAttachment& operator=(const BlockAttachment&) = delete;
    bool Attached() const { return attached; }

private:
    bool attached = false;
    bool acquired = false;
};
} // namespace

// [SECTION] THE FILTER

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& owner) : owner(&owner)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Release();
}

void AudioCustomFilter::Init()
{
    if (dsp == nullptr)
    {
        // Without a running kit there is nothing to make the unit on; the next demand tries again.
        AudioManager* manager = GetAudioManager();
        if (manager != nullptr && manager->IsKitRunning())
        {
            // The buffers exist before the first unit can run, so the mixer thread only reads them.
            manager->GetScriptSampleBuffers();
            audiokit::DSPDescription description;
            description.read = &AudioCustomFilter::ReadCallback;
            description.userData = this;
            audiokit::DSP* created = nullptr;
            const int result = manager->GetSystem()->createDSP(&description, &created);
            if (result != audiokit::kOk)
                LogUnitFailure(result);
            else
            {
                dsp = created;
                newUnit = true;
                LogUnitFailure(AudioManager::GetKitCalls().SetDSPBypass(*dsp, true));
            }
        }
    }
    domain = ScriptingGetDomain();
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (dsp == nullptr)
        Init();
    return dsp;
}

void AudioCustomFilter::Release()
{
    if (dsp == nullptr)
        return;
    // The source stops before its sound goes; its Stop clears the link.
    if (generatorSource != 0)
    {
        Object* source = FindLoadedObject(generatorSource);
        if (source != nullptr && source->GetClassID() == ClassIDs::AudioSource)
            static_cast<AudioSource*>(source)->Stop(true);
        generatorSource = 0;
    }
    LogUnitFailure(dsp->release());
    dsp = nullptr;
}

AudioCustomFilter* AudioCustomFilter::FromDSP(audiokit::DSP* unit)
{
    if (unit == nullptr)
        return nullptr;
    int type = -1;
    void* userData = nullptr;
    // Built-in units carry no user data; a custom unit's is its filter.
    if (unit->getType(&type) != audiokit::kOk || type != 0 || unit->getUserData(&userData) != audiokit::kOk)
        return nullptr;
    return static_cast<AudioCustomFilter*>(userData);
}

audiokit::Result AudioCustomFilter::ReadCallback(audiokit::DSPState* state, float* inBuffer, float* outBuffer,
                                                 unsigned int length, int inChannels, int)
{
    void* userData = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&userData) != audiokit::kOk ||
        userData == nullptr)
        return audiokit::kOk;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(userData);
    MonoBehaviour& owner = *filter.owner;
    // The kit hands the output block holding the input: what is not written passes on unchanged.
    if (!owner.GetEnabled())
        return audiokit::kOk;

    BlockAttachment attachment(filter.domain);
    if (!attachment.Attached())
    {
        if (!filter.attachmentRefused.exchange(true))
            WarningStringObject("OnAudioFilterRead skipped: every script thread slot is held by another thread; "
                                "the audio passes unchanged.",
                                owner.GetInstanceID());
        return audiokit::kOk;
    }
    filter.attachmentRefused.store(false);

    const int32_t sampleCount = static_cast<int32_t>(length) * inChannels;
    AudioManager* manager = GetAudioManager();
    const ScriptSampleBuffers* buffers = manager != nullptr ? manager->GetScriptSampleBuffersIfMade() : nullptr;
    ScriptingArrayPtr samples =
        buffers != nullptr && sampleCount > 0 ? buffers->GetFilterBuffer(sampleCount) : nullptr;
    if (samples == nullptr)
        return audiokit::kOk;
    // Interleaved by channel, as the kit delivers them.
    std::memcpy(ScriptingArrayElementAddress(samples, 0, kSampleBytes), inBuffer, size_t(sampleCount) * sizeof(float));

    ScriptingObjectPtr instance = GetOrCreateScriptingObject(&owner);
    // A component whose script was rebound to a class without the method keeps its unit until it goes.
    const ScriptingMethod& method = owner.GetMethod(kScriptSlotOnAudioFilterRead);
    if (instance == nullptr || method.IsEmpty())
        return audiokit::kOk;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.contextInstanceID = owner.GetInstanceID();
    invocation.logException = false;
    invocation.AddArray(samples);
    invocation.AddInt(inChannels);
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeReportingException(&exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, owner.GetInstanceID(), "");
        return audiokit::kOk;
    }
    std::memcpy(outBuffer, ScriptingArrayElementAddress(samples, 0, kSampleBytes), size_t(sampleCount) * sizeof(float));
    return audiokit::kOk;
}

// [SECTION] SCRIPT SAMPLE BUFFERS

ScriptSampleBuffers::ScriptSampleBuffers(audiokit::System& system)
{
    ScriptingManager* scripts = GetScriptingManagerIfExists();
    floatClass = scripts != nullptr ? scripts->GetCommonClasses().floatSingle : nullptr;
    unsigned int bufferLength = 0;
    int bufferCount = 0;
    int sampleRate = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    int bits = 0;
    audiokit::SoundFormat format{};
    system.getDSPBufferSize(&bufferLength, &bufferCount);
    system.getSoftwareFormat(&sampleRate, &format, &outputChannels, &maxInputChannels, &bits);
    // Every block the kit hands a unit is as wide as its output, so that is the size every block asks for; a
    // size from the wider input limit would never match and would make a new array for every block.
    filterLength = static_cast<int32_t>(bufferLength) * outputChannels;
    if (floatClass != nullptr && filterLength > 0)
        filterBuffer = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(ScriptingArrayNew(floatClass,
                                                                                                   filterLength)));
}

ScriptSampleBuffers::~ScriptSampleBuffers()
{
    if (filterBuffer != 0)
        ScriptingGCHandleFree(filterBuffer);
}

ScriptingArrayPtr ScriptSampleBuffers::GetFilterBuffer(int32_t sampleCount) const
{
    if (floatClass == nullptr)
        return nullptr;
    if (filterBuffer != 0 && sampleCount == filterLength)
        return reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(filterBuffer));
    return ScriptingArrayNew(floatClass, sampleCount);
}
