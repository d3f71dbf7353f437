// HintMarkers: the first-run hint markers: only the markers under the hint paths show until the object at the last
// path is tapped; from then on (a stored preference) none shows.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct HintState : ravlex::Object {
    HintState();
    RAVLEX_STAMP_CONSTRUCTOR(HintState, ravlex::Object)

    ravlex::List<ravlex::String*>* paths = nullptr;  // hierarchy paths whose children's markers show
    bool done = false;
};

struct HintMarkers : TavixEngine::MonoBehaviour {
    HintMarkers() = default;
    RAVLEX_STAMP_CONSTRUCTOR(HintMarkers, TavixEngine::MonoBehaviour)

    HintState* state = nullptr;  // made by Start

    void Start();
    void Load();
    void Save();
    // Every object tagged kHintTag: its renderer off once done, else off unless its parent's path is listed.
    void Refresh();
    void OnLevelWasLoaded(int32_t) { Refresh(); }
    // The object at the last path ends the hints: its marker child hides and the flag is stored.
    void OnTapped(TavixEngine::GameObject* tapped);
    // kPathSeparator and each ancestor's name, the root first; FullPath adds the object's own.
    static ravlex::String* AncestorPath(TavixEngine::GameObject* object);
    static ravlex::String* FullPath(TavixEngine::GameObject* object);
    // The toolkit's press notice: the services' hint markers, when they exist, hear of the pressed object.
    static void NoticePressed(TavixEngine::GameObject* pressed);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::HintState)
RAVLEX_DECLARE_CLASS(game::HintMarkers)
