// DspUnits: the data behind DSP handles and the built-in units' processing (formulas in DSP.h).
#pragma once

#include "kits/audio/DSP.h"
#include "kits/audio/KitMemory.h"

namespace audiokit
{
struct GroupState;
struct SystemState;

constexpr int kMaxDspParameters = 16;

// The processing state of one built-in unit; made for the block's rate and channel count on first use.
class UnitProcessor
{
public:
    virtual ~UnitProcessor() = default;
    // Processes frames x channels interleaved samples in place.
    virtual void Process(float* samples, unsigned int frames, int channels, int rate, const float* params) = 0;
};

struct DspUnit final : public DSP
{
    SystemState* system = nullptr;
    int type = 0; // 0 for a custom unit
    DSPDescription description;
    DSPState state;
    bool active = true;
    bool bypass = false;
    float params[kMaxDspParameters] = {};
    int paramCount = 0;
    UnitProcessor* processor = nullptr;
    int processorRate = 0;
    int processorChannels = 0;

    GroupState* group = nullptr; // the chain it is in
    DspUnit* chainNext = nullptr;
    int playedBy = -1;           // the voice that plays it, or -1

    DspUnit* previous = nullptr; // the system's units
    DspUnit* next = nullptr;
};

inline DspUnit* StateOf(DSP* unit)
{
    return static_cast<DspUnit*>(unit);
}

// A 3D reverb: its place, its environment and the reverb unit that renders it.
struct ReverbState final : public Reverb
{
    SystemState* system = nullptr;
    Vector position;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    ReverbProperties properties;
    bool active = false;
    DspUnit* unit = nullptr; // a reverb unit of its own, with dry level off
    ReverbState* previous = nullptr;
    ReverbState* next = nullptr;
};

inline ReverbState* StateOf(Reverb* reverb)
{
    return static_cast<ReverbState*>(reverb);
}

// The reverb unit's parameters from an environment record, each held in its parameter's range.
void ApplyReverbProperties(DspUnit& unit, const ReverbProperties& properties);
// The weight of a reverb at a distance from it: 1 within the minimum, 0 from the maximum on, linear between.
float ReverbWeight(float distance, float minDistance, float maxDistance);

// Under the system's mutex.
// A built-in unit of type with its parameter defaults, or null for a type the kit does not make.
DspUnit* NewBuiltInUnit(SystemState* system, int type);
DspUnit* NewCustomUnit(SystemState* system, const DSPDescription& description);
void DeleteUnit(DspUnit* unit);
// Runs the unit on a block in place (scratch holds a copy of the input for custom units).
void RunUnit(DspUnit& unit, float* samples, float* scratch, unsigned int frames, int channels, int rate);
// Takes the unit out of its group's chain.
void UnlinkFromGroup(DspUnit& unit);
}
