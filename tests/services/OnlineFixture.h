// OnlineFixture: the online manager's world in the player loop: the web requests over a recording stand-in for the
// shell's connection (a test answers each one), the busy overlay and popup prefabs built from code and listed in
// the resources, the preferences' two documents, and the backend client emptied around each test.
#pragma once

#include "tests/services/FrameFixture.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendReply.h"
#include "game/services/BusyOverlay.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/OnlineManager.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "network/WWWScriptBindings.h"
#include "network/iPhoneWWW.h"
#include "network/tests/RecordingShellHttp.h"
#include "render/Renderer.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace online_test {

// What the callbacks heard, one line each: "NAME STATUS RAW", and whether the overlay was active then.
inline std::vector<std::string> g_heard;
inline TavixEngine::GameObject* g_overlay = nullptr;

inline void Heard(const char* name, int32_t status, game::BackendReply* reply)
{
    std::string line = std::string(name) + " " + std::to_string(status) + " " +
                       (reply != nullptr && reply->GetRaw() != nullptr ? ravlex::StringToUtf8(reply->GetRaw())
                                                                       : std::string("<null>"));
    if (TavixEngine::Alive(g_overlay) && g_overlay->get_activeSelf())
        line += " (overlay shown)";
    g_heard.push_back(line);
}

} // namespace online_test

class OnlineTest : public TextMeshScene<FrameServicesTest>
{
protected:
    using Base = TextMeshScene<FrameServicesTest>;

    void SetUp() override
    {
        Base::SetUp();
        ForgetRecordedConnections();
        SetShellHttpCalls(RecordingCalls());
        RegisterWWWScriptBindings();
        online_test::g_heard.clear();
        online_test::g_overlay = nullptr;
        game::BackendApi::s_transport = nullptr;
        game::BackendApi::s_session = nullptr;
        font = NewFont();
        game::GameServices::Instance()->Initialize();
        ListText(std::string(game::names::kConfigFolder) + "/" + game::names::kConfigDefaultPrefs,
                 std::string("{\"") + game::names::kItemUpgradeA + "\":3,\"" + game::names::kPrefPremiumCurrency +
                     "\":7,\"" + game::names::kPrefAppVersion + "\":2.0,\"" + game::names::kPrefContentVersion +
                     "\":1.5}");
        ListText(std::string(game::names::kConfigFolder) + "/" + game::names::kConfigRankTable, "[]");
        OverlayPrefab();
        PopupPrefab();
    }

    void TearDown() override
    {
        game::BackendApi::s_transport = nullptr;
        game::BackendApi::s_session = nullptr;
        online_test::g_overlay = nullptr;
        ScriptingGCCollect();
        ScriptingRunPendingFinalizers();
        Base::TearDown();
        SetShellHttpCalls(ShellHttpCalls{});
        ForgetRecordedConnections();
    }

    void ListText(const std::string& path, const std::string& text)
    {
        auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
        asset->SetScriptTextDefault(text);
        ListResource(*resources, path, asset->GetInstanceID());
    }

    // The overlay prefab, inactive so its icons are not found by name: a BusyOverlay with the two icons, each
    // with a renderer, the second drawn.
    void OverlayPrefab()
    {
        overlayPrefab = ScriptObject("OverlayPrefab", nullptr, false);
        AddScriptOf<game::BusyOverlay>(overlayPrefab);
        for (const char* name : {game::names::kBusyIconFirstName, game::names::kBusyIconSecondName})
        {
            TavixEngine::GameObject* icon = ScriptObject(name, overlayPrefab);
            auto* native = static_cast<::GameObject*>(icon->m_CachedPtr);
            auto* renderer = static_cast<::Renderer*>(AddComponent(native, ClassIDs::MeshRenderer));
            renderer->SetEnabled(std::string(name) == game::names::kBusyIconSecondName);
        }
        Store(game::names::kBusyOverlayPrefabName, overlayPrefab);
    }

    // The popup prefab: a confirm dialog with its three buttons and two texts, hidden.
    void PopupPrefab()
    {
        popupPrefab = ScriptObject("PopupPrefab");
        auto* dialog = AddScriptOf<game::ConfirmDialog>(popupPrefab);
        dialog->okButton = ScriptObject("ok", popupPrefab);
        dialog->confirmButton = ScriptObject("confirm", popupPrefab);
        dialog->cancelButton = ScriptObject("cancel", popupPrefab);
        dialog->titleText = TextChild("title", popupPrefab);
        dialog->messageText = TextChild("message", popupPrefab);
        popupPrefab->SetActive(false);
        Store(game::names::MessagePopupResource, popupPrefab);
    }
    TavixEngine::GameObject* TextChild(const char* name, TavixEngine::GameObject* parent)
    {
        game::sp2dTextMesh* mesh = NewText(font, "", {}, name);
        auto* holder = static_cast<TavixEngine::GameObject*>(mesh->GetGameObject());
        TransformOf(holder)->SetParent(TransformOf(parent), true);
        return holder;
    }
    static std::string TextOf(TavixEngine::GameObject* holder)
    {
        auto* mesh = game::AsClass<game::sp2dTextMesh>(holder->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        return ravlex::StringToUtf8(mesh->settings->text);
    }

    // The manager as the services make it, its Start run by the next frame.
    game::OnlineManager* Manager()
    {
        game::OnlineManager* manager = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>();
        online_test::g_overlay = manager->busyOverlay;
        return manager;
    }
    game::OnlineManager* StartedManager()
    {
        game::OnlineManager* manager = Manager();
        RunFrame();
        return manager;
    }

    // Whether the renderer of the icon under the overlay is enabled.
    bool IconDrawn(game::OnlineManager* manager, const char* name)
    {
        auto* overlay = static_cast<::GameObject*>(manager->busyOverlay->m_CachedPtr);
        ::Transform* root = static_cast<::Transform*>(overlay->FindComponentDerivedFrom(ClassIDs::Transform));
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
        {
            ::GameObject* child = root->GetChildAt(i)->GetGameObjectPtr();
            if (child->GetName() == std::string(name))
                return static_cast<::Renderer*>(child->FindComponentDerivedFrom(ClassIDs::Renderer))->GetEnabled();
        }
        ADD_FAILURE() << "no icon " << name;
        return false;
    }

    // The request's whole body arrives and the transfer ends, as the shell reports it.
    static void Answer(RecordedConnection& connection, const std::string& body, int32_t status = 200)
    {
        connection.request->OnResponse(status, static_cast<int32_t>(body.size()), "");
        connection.data.assign(body.begin(), body.end());
        connection.request->OnData(static_cast<int32_t>(body.size()), static_cast<int32_t>(body.size()));
        connection.request->OnFinished();
    }
    static void Fail(RecordedConnection& connection, int32_t status, const char* reason)
    {
        connection.request->OnHttpError(status, reason);
    }

    static game::BackendCallback* Recorder(const char* name)
    {
        return game::BackendCallback::Bind(
            [name](int32_t status, game::BackendReply* reply) { online_test::Heard(name, status, reply); });
    }
    static ravlex::String* T(const char* text) { return ravlex::StringNew(text); }

    game::sp2dFontData* font = nullptr;
    TavixEngine::GameObject* overlayPrefab = nullptr;
    TavixEngine::GameObject* popupPrefab = nullptr;
};
