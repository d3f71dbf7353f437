// ConfigStore: the text of a named configuration document: a non-empty downloaded copy in the persistent data
// folder wins, else the text asset under the resource folder (or at the top of the resources).
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct Object;
}

namespace game {

struct ConfigStore : ravlex::Object {
    ConfigStore() : resourceFolder(ravlex::StringEmpty()) {}
    RAVLEX_STAMP_CONSTRUCTOR(ConfigStore, ravlex::Object)

    ravlex::String* resourceFolder = nullptr;  // empty until the services set kConfigFolder; null counts as empty

    ravlex::String* GetResourceFolder() { return resourceFolder; }
    void SetResourceFolder(ravlex::String* folder) { resourceFolder = folder; }
    // The built-in asset of the document, or null.
    TavixEngine::Object* LoadResource(ravlex::String* name);
    // The document's text; a document in neither place raises NullReferenceException and logs nothing.
    ravlex::String* GetText(ravlex::String* name);
};

// Whether a document name may become part of a file path: one name, no folder steps, no NUL.
bool IsPlainDocumentName(const ravlex::String* name);

} // namespace game

RAVLEX_DECLARE_CLASS(game::ConfigStore)
