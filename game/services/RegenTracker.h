// RegenTracker: named values that refill over real time up to the item catalogue's stat of the same name, each
// re-stamped when it is read; the records can be saved to a player preference. A behaviour placed in a scene.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct ItemCatalog;

struct RegenRecord : ravlex::Object {
    RegenRecord() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RegenRecord, ravlex::Object)

    ravlex::String* name = nullptr;
    int64_t stamp = 0;  // UTC, in ticks of 100 ns since 0001-01-01
    float amount = 0.0f;
};

struct RegenTracker : TavixEngine::MonoBehaviour {
    RegenTracker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RegenTracker, TavixEngine::MonoBehaviour)

    ItemCatalog* catalog = nullptr;
    ravlex::List<RegenRecord*>* records = nullptr;
    float ratePerSecond = 0.1f;

    // The first record of that name, or null.
    RegenRecord* Find(ravlex::String* name);
    // Stamps the record now and saves every record; a name without a record raises.
    void SetAmount(ravlex::String* name, float amount);
    // The refilled amount, capped and re-stamped; nothing is saved.
    float GetAmount(ravlex::String* name);
    void SaveAll();
    // The records as the Base64 text of a JSON value tree in its binary form: an array of objects with the name,
    // the stamp in Unix seconds and the amount.
    static void Save(ravlex::String* key, ravlex::List<RegenRecord*>* list);
    static ravlex::String* EncodeRecords(ravlex::List<RegenRecord*>* list);
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::RegenRecord)
RAVLEX_DECLARE_CLASS(game::RegenTracker)
