// ContentUpdater: the version check, the download's wait, the checked write beside the old document, the retry
// dialog and the end of an update.
#include "game/services/ContentUpdater.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueNode.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/WWW.h"
#include "scripting/script/iPhone.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"

namespace game {

namespace {

ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

PrefsStore* Prefs()
{
    return GameServices::Instance()->GetOrCreateManager<PrefsStore>();
}

// The text parses to a tree: the configuration store's readers can use it.
bool IsDocument(ravlex::String* text)
{
    try
    {
        return JsonValueNode::Parse(text) != nullptr; // raw null test: a plain object
    }
    catch (const ravlex::ScriptException&)
    {
        return false;
    }
}

// The decimal mark of the stored version is a point whatever the number format.
ravlex::String* VersionText(float version)
{
    return ravlex::StringReplace(ravlex::SingleToString(version), Text(","), Text("."));
}

} // namespace

void ContentUpdater::Start()
{
    ravlex::Directory::CreateDirectory(
        ravlex::StringConcat(TavixEngine::Application::get_persistentDataPath(), Text(names::kContentFolder)));
    InvokeRepeating(Text(names::kHourlyCheckName), 0.0f, 3600.0f);
}

void ContentUpdater::CheckForUpdate()
{
    if (!checkArmed || !idle)
        return;
    idle = false;
    try
    {
        GameServices::Instance()->GetOrCreateManager<OnlineManager>();
        OnlineManager::FetchC(BackendCallback::Create(this, &ContentUpdater::OnVersionReply));
    }
    catch (const ravlex::ScriptException&)
    {
        // Nothing was sent, so no reply will make the updater idle again.
        idle = true;
        throw;
    }
}

void ContentUpdater::CheckOnce()
{
    if (checkArmed)
        return;
    checkArmed = true;
    CheckForUpdate();
}

void ContentUpdater::OnVersionReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<ContentUpdater*>(target);
    if (status != 1)
    {
        self->idle = true;
        return;
    }
    try
    {
        self->versionInfo = ravlex::NullCheck(reply->GetData<NumberPairData*>());
    }
    catch (const ravlex::ScriptException&)
    {
        // Data that is no version pair must not leave the updater waiting for ever.
        self->idle = true;
        throw;
    }
    const char* next = nullptr;
    if (Prefs()->GetFloat(Text(names::kPrefAppVersion)) < self->versionInfo->numberA / 10.0)
        next = names::kAppUpdateScreen;
    else if (Prefs()->GetFloat(Text(names::kPrefContentVersion)) < self->versionInfo->numberB / 10.0)
    {
        self->StartDownload(Text(names::kContentName), Text(names::kContentFileName));
        next = names::kDownloadScreen;
    }
    else
    {
        self->idle = true;
        return;
    }
    GameServices::Instance()->GetSceneLoader()->LoadScene(Text(next), static_cast<int32_t>(SceneLoadMode::Additive),
                                                          nullptr, 0.0f);
    self->idle = true;
}

void ContentUpdater::StartDownload(ravlex::String* contentName, ravlex::String* fileName)
{
    ravlex::String* base =
        TavixEngine::PlayerPrefs::GetString(Text(names::kDownloadUrlBase), Text(names::kDownloadUrlBaseDefault));
    request = ravlex::New<TavixEngine::WWW>(ravlex::StringConcat(base, contentName));
    auto* download = ravlex::New<ContentDownload>();
    download->fileName = fileName;
    download->owner = this;
    StartCoroutine_Auto(download);
}

void ContentUpdater::RetryDownload()
{
    StartDownload(Text(names::kContentName), Text(names::kRetryFileName));
}

void ContentUpdater::RetryFromDialog(ravlex::Object* target)
{
    static_cast<ContentUpdater*>(target)->RetryDownload();
}

void ContentUpdater::Finish()
{
    idle = true;
    // Only the download screen a check opened goes: a retry's end finds it gone already, and another overlay on top
    // is not the updater's to close.
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    if (loader->loadedScenes->Count() > 0 &&
        ravlex::StringEquals(loader->loadedScenes->Peek(), Text(names::kDownloadScreen)))
        loader->UnloadLastScene();
    FinishedCallback* callback = onFinished;
    onFinished = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

bool ContentUpdater::SetOnFinished(FinishedCallback* callback)
{
    if (idle)
        return false;
    onFinished = callback;
    return true;
}

void ContentUpdater::OpenStorePage()
{
    Prefs()->SetValue(Text(names::kPrefRated), ravlex::BoxValue(true));
    TavixEngine::Application::OpenURL(
        TavixEngine::PlayerPrefs::GetString(Text(names::kStoreUrl), Text(names::kStoreUrlDefault)));
}

void ContentUpdater::StoreDownload(ravlex::String* fileName)
{
    ravlex::String* text = ravlex::StringIsNullOrEmpty(request->get_error()) ? request->GetTextDecoded() : nullptr;
    // A text the readers refuse counts as failed, so a cut or wrong body never replaces a working document.
    if (!ravlex::StringIsNullOrEmpty(text) && IsDocument(text))
    {
        ravlex::String* path = ravlex::StringConcat({TavixEngine::Application::get_persistentDataPath(),
                                                     Text(names::kDownloadFilePrefix), fileName,
                                                     Text(names::kConfigFileSuffix)});
        ravlex::String* partial = ravlex::StringConcat(path, Text(names::kDownloadPartialSuffix));
        ravlex::File::WriteAllText(partial, text);
        if (ravlex::File::Exists(path))
            ravlex::File::Replace(partial, path, nullptr);
        else
            ravlex::File::Move(partial, path);
        TavixEngine::iPhone::SetNoBackupFlag(path);
        Prefs()->SetValue(Text(names::kPrefContentVersion),
                          VersionText(ravlex::NullCheck(versionInfo)->numberB / 10.0f));
        Finish();
        return;
    }
    TavixEngine::Debug::Log(ravlex::StringConcat(Text(names::kLogDownloadFailed), fileName));
    TavixEngine::GameObject* copy = ConfirmDialog::FreshCopy();
    copy->SetActive(true);
    auto* dialog = static_cast<ConfirmDialog*>(
        copy->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<ConfirmDialog>())));
    if (!TavixEngine::Alive(dialog))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    dialog->ShowMessageWithCallback(Text(names::kDownloadFailedTitle), Text(names::kDownloadFailedText),
                                    ConfirmDialog::DialogCallback::Create(this, &ContentUpdater::RetryFromDialog));
    dialog->SetDestroyOnClose(true);
    Finish();
}

bool ContentDownload::MoveNext()
{
    const int32_t resumed = state;
    state = -1;
    if (resumed == 0)
    {
        // The engine resumes a routine that yields a request once the request is done.
        current = ravlex::NullCheck(owner)->request;
        state = 1;
        return true;
    }
    if (resumed != 1)
        return false;
    current = nullptr;
    if (owner->request->get_isDone())
        owner->StoreDownload(fileName);
    else
        owner->Finish();
    return false;
}

void ContentDownload::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ContentUpdater, "Assembly-CSharp.dll", "TavixGame", "ContentUpdater")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(checkArmed, request, versionInfo, idle, onFinished);
    RAVLEX_METHODS(Start, CheckForUpdate, CheckOnce, Rearm, OnVersionReply, StartDownload, RetryDownload, Finish,
                   SetOnFinished, OpenStorePage, StoreDownload, RetryFromDialog);
}

RAVLEX_DEFINE_CLASS(game::ContentDownload, "Assembly-CSharp.dll", "TavixGame", "ContentDownload")
{
    using T = game::ContentDownload;
    b.Interface<ravlex::IEnumerator>().Flags(ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELDS(fileName, owner, state, current);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Reset", &T::Reset);
}
