// SocialBatchItem: one request of a batch: its parameters and its request table (method, path and, once there
// are parameters, their form body).
#pragma once

#include "game/services/JsonValue.h"
#include "game/services/SocialRestKit.h"

namespace game {

struct SocialBatchItem : ravlex::Object {
    SocialParameters* parameters = nullptr;
    JsonObject* request = nullptr;

    SocialBatchItem() = default;
    // The method text is stored in upper case.
    SocialBatchItem(ravlex::String* path, ravlex::String* method);

    // Sets or replaces.
    void AddParameter(ravlex::String* key, ravlex::String* value);
    // The request table; with parameters, their pairs joined under the body key first.
    JsonObject* ToTable();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialBatchItem)
