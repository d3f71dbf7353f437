// JsonTreeProbe: the tree's parse, texts, edits, binary file and preference save, each result logged.
#include "tests/e2e/scripts/JsonTreeProbe.h"

#include "game/services/JsonObjectNode.h"
#include "game/services/JsonValueParser.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Resources.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Start runs RunProbe once, and RunProbe does its steps in an order that matters. The text stored
// by an earlier run is read before SaveToPreferences replaces it under the same key, and the
// binary file is closed before it is loaded back. A ScriptException from any step ends the run
// there, and Start logs its message as a "raised" line.
constexpr char kConfigPath[] = "config/probe";
constexpr char kPreferenceKey[] = "json.probe";
// The name starts with a slash because it is appended directly to the data path.
constexpr char kBinaryFile[] = "/probe-tree.bin";

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

void Log(const char* what, ravlex::String* text)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Json: "), Text(what), Text(" "), text}));
}

void RunProbe()
{
    using game::JsonValueNode;
    ravlex::String* key = Text(kPreferenceKey);
    if (TavixEngine::PlayerPrefs::HasKey(key)) {
        JsonValueNode* stored = game::JsonValueParser::Parse(TavixEngine::PlayerPrefs::GetString(key, nullptr));
        Log("stored compact", stored->ToString());
    } else {
        Log("stored compact", Text("none"));
    }

    // The cast gives null for a resource of another type, so a wrong type and a missing asset both
    // end in "asset missing", before any edit or save.
    auto* asset = dynamic_cast<TavixEngine::TextAsset*>(TavixEngine::Resources::LoadAnyType(Text(kConfigPath)));
    if (!TavixEngine::Alive(asset)) {
        Log("asset", Text("missing"));
        return;
    }
    JsonValueNode* tree = game::JsonValueParser::Parse(asset->get_text());
    Log("asset compact", tree->ToString());
    Log("asset indented", tree->ToIndentedString(ravlex::StringEmpty()));

    // Three missing levels made by one assignment, a keyless add, and a removal whose slot the next entry takes.
    tree->GetByKey(Text("profile"))->GetByKey(Text("stats"))->GetByKey(Text("best"))->SetInt(1200);
    tree->Add(JsonValueNode::FromText(Text("guest")));
    Log("removed", tree->RemoveKey(Text("lives"))->ToString());
    tree->AddWithKey(Text("level"), JsonValueNode::FromText(Text("4")));
    Log("edited compact", tree->ToString());
    Log("edited indented", tree->ToIndentedString(ravlex::StringEmpty()));
    // This reads by position what was written by key: "best" is the first entry under "stats", so
    // the line shows 1200.
    Log("best", ravlex::Int32ToString(tree->GetByKey(Text("profile"))->GetByKey(Text("stats"))->GetAt(0)->GetInt()));

    ravlex::String* path = ravlex::StringConcat(TavixEngine::Application::get_persistentDataPath(), Text(kBinaryFile));
    // Create mode replaces a file left by an earlier run, so no old bytes remain behind the new
    // tree.
    auto* file = ravlex::New<ravlex::FileStream>(path, ravlex::FileMode::Create, ravlex::FileAccess::Write);
    tree->SaveToStream(file);
    // Closing writes out what the stream still buffers and releases the file before LoadFromFile
    // opens the same path.
    file->Close();
    Log("loaded compact", JsonValueNode::LoadFromFile(path)->ToString());

    // The tree is saved with its edits, so the next run's "stored compact" line shows the edited
    // text and not the asset's.
    tree->SaveToPreferences(key);
    TavixEngine::PlayerPrefs::Save();
    Log("saved", key);
}

} // namespace

void JsonTreeProbe::Start()
{
    try {
        RunProbe();
    } catch (const ravlex::ScriptException& error) {
        Log("raised", error.Get()->m_message);
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::JsonTreeProbe, "Assembly-CSharp.dll", "E2E", "JsonTreeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Start", &e2e_scripts::JsonTreeProbe::Start);
}
