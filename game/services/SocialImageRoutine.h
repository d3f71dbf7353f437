// SocialImageRoutine: an image download as a coroutine of two steps: it starts the download and yields it, then
// hands the texture to the callback, or logs the failure and hands it null. A missing callback is allowed.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/IDisposable.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Texture.h"

namespace TavixEngine {
struct WWW;
} // namespace TavixEngine

namespace game {

struct SocialImageRoutine : ravlex::Object, ravlex::IEnumerator, ravlex::IDisposable {
    static constexpr int32_t kFresh = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kFinished = -1;

    int32_t state = kFresh;
    ravlex::Object* current = nullptr;
    ravlex::String* address = nullptr;
    ravlex::ActionOf<TavixEngine::Texture2D*>* callback = nullptr;
    TavixEngine::WWW* download = nullptr;

    SocialImageRoutine() = default;
    SocialImageRoutine(ravlex::String* imageAddress, ravlex::ActionOf<TavixEngine::Texture2D*>* done);

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return current; }
    void Dispose() override { state = kFinished; }
    // Raises NotSupportedException.
    void Reset() override;

    static void Finish(TavixEngine::WWW* finished, ravlex::ActionOf<TavixEngine::Texture2D*>* done);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialImageRoutine)
