// DataClip: animation clips of a build checked as the player will use them: sound curves, events in time order,
// and every curve kept by the engine's own reader.
#pragma once

#include <string>

class AssetFileDescription;

// False with the object and the rate when a described clip's sample rate is not a positive finite number; with the
// object, the array and index, the curve's path and the key when it holds a key time or value that is not finite, a NaN slope, a time not after the key before, or events out of time order; also
// when the clip, written and read back through the engine's reader, loses a curve (a compressed rotation curve
// whose keys fall onto one hundredth of a second).
bool CheckDescribedClips(const AssetFileDescription& description, std::string& outError);
