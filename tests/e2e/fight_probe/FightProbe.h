// FightProbe: the fight harness's probe, a test script component the harness boot scene makes and keeps across the
// load of the fight scene. It reads a plan from the persistent data folder (kPlanFileName, one step a line) and,
// counting the frames from the first one that finds the fight scene loaded, acts and logs (words are separated by
// white space, so names and arguments are single words; a line starting with '#' is a comment):
//
//   at F invoke OBJECT CLASS METHOD [ARG...]   a registered operation of the object's component by name (an
//                                              instance one, else a static one of the component's class); the
//                                              arguments' texts read as the parameters' types (bool, int, float,
//                                              double, long, text, enumeration by number)
//   at F instantiate PATH [X Y Z]              a prefab or other resource from the resources, placed when given
//   at F move OBJECT X Y Z                     the object's transform position
//   at F set OBJECT CLASS PATH VALUE           a number or flag field of the component, or of a plain object
//                                              its reference fields lead to ("sequencer.patternCount")
//   every READING...                           the reading after every frame's updates
//   at F read READING...                       the reading after frame F's updates
//
// Readings: position OBJECT, local OBJECT, scale OBJECT (its local scale), active OBJECT, renderer OBJECT, sprite
// OBJECT (a toolkit sprite's colour, sprite name and, for an animated one, its running clip), legacy OBJECT (the
// clip its Animation plays and the clip's time), collider OBJECT (enabled, centre, size), text OBJECT (a toolkit
// text mesh), field OBJECT CLASS NAME (a registered field, else a getter without parameters; a list of whole
// numbers as [1,2]), pool NAME (held and spawned copies), sounds (the clips whose audio sources started playing
// since the last such reading), tag TAG (the objects carrying it), named NAME (how many active objects have the
// name), pref KEY (the services' preferences store's whole number under the key).
// OBJECT is a name, optionally followed by a child path ("Boss/Eyes"); it is found below inactive parents too, but
// not under an inactive root, as the engine's object search starts from the active objects.
//
// Its first line, on the fight scene's first frame, lists every object and tag the names registry places in the
// fight scene, each found (an object with its components' classes, a tag with its number of objects) or missing.
// Every line starts "FightProbe: "; numbers are in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ravlex {
struct String;
struct Type;
}

namespace e2e_scripts {

inline constexpr char kPlanFileName[] = "fight_plan.txt";

// A value of the type at the address as the probe and the harness write it: numbers in round-trip form, texts as
// they are, vectors and colours by their parts, enumerations by number, engine objects by name, other references by
// their class's full name, "null" for none.
std::string FormattedValue(const ravlex::Type* type, const void* address);

struct FightProbe : TavixEngine::MonoBehaviour {
    FightProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightProbe, TavixEngine::MonoBehaviour)

    int32_t m_Frame = 0;    // frames of the fight scene so far; 0 before it is loaded
    bool m_Listed = false;  // the names line is written
    ravlex::List<ravlex::String*>* m_Plan = nullptr;     // the plan's lines, read once
    // The instance IDs of the audio sources playing at the last look with their clips' (0 for none), and the clips
    // started since the last "sounds" reading.
    ravlex::List<int32_t>* m_Playing = nullptr;
    ravlex::List<int32_t>* m_PlayingClips = nullptr;
    ravlex::List<ravlex::String*>* m_Started = nullptr;
    // The objects of the "spawned" reading's name active at its last look, each by instance ID and local position
    // (a pooled copy out again within one frame is seen at its new place).
    ravlex::List<ravlex::String*>* m_Spawned = nullptr;

    void Update();
    void LateUpdate();
    // A script message's text, logged with the frame it arrived in (the player hands messages over after LateUpdate).
    void OnScriptMessage(ravlex::String* text);

private:
    void ReadPlan();
    void ListNames();
    void Act(const std::vector<std::string>& words);
    void Read(const std::vector<std::string>& words);
    void WatchSounds();
    std::string SpawnedReading(const std::string& name);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FightProbe)
