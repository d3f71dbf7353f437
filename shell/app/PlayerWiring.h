// PlayerWiring: how tavix-player joins the shell to the engine: every entry of the shell's engine-call table
// from the bridge, the shell callbacks, the OpenGL ES devices, and the optional per-frame input trace.
#pragma once

#include <cstdint>
#include <functional>

namespace ioskit
{
struct ScriptMessageLine;
}

struct PlayerWiringOptions
{
    // Each frame's input (touches, emulated mouse keys, position and events) and its game time on stdout.
    bool inputTrace = false;
    // Each presented frame's device statistics (draw calls, batches, triangles, vertices) on one stdout line.
    bool frameStats = false;
    // Frames the engine runs at most (the host stops once that many ran); -1: no limit.
    int64_t maxFrames = -1;
    // The device runs on a graphics worker thread behind the threaded client (threading mode 1).
    bool gfxThreaded = false;
};

void InstallPlayerWiring(const PlayerWiringOptions& options = {});

// The game time of the last frame that ran (the time manager's frame time), and how many ran.
struct PlayerRunSummary
{
    uint64_t framesRun = 0;
    double gameTime = 0.0;
};
const PlayerRunSummary& GetPlayerRunSummary();

// Called at the start of every frame, before its input: what must reach the frame about to run (frame
// framesRun + 1 of the summary). Empty: none.
void SetPlayerFrameStartCall(std::function<void()> call);
// Called after every frame that ran, once the summary counts it. Empty: none.
void SetPlayerFrameEndCall(std::function<void()> call);

// A line of a host message file, appended to the engine's message queue on the calling thread: a line without a
// kind through SendScriptMessageFromNative with a null argument, the others as one message of their kind.
void AppendScriptMessageLine(const ioskit::ScriptMessageLine& line);
