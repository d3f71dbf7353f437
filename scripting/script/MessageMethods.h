// MessageMethods: the methods the engine calls on script components by name. A class below MonoBehaviour
// that declares one gets it registered by itself, and a registered method spelt nearly like one is
// reported, so a message method is neither forgotten nor silently never called.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <type_traits>

namespace TavixEngine {

struct MonoBehaviour;

// X-list of every message name: the method cache's slots and the messages sent to scripts.
#define TAVIX_SCRIPT_MESSAGES(X)                                                                               \
    X(Update) X(LateUpdate) X(FixedUpdate) X(Awake) X(Start) X(Main) X(Reset) X(OnRenderObject) X(OnEnable)    \
    X(OnDisable) X(OnRenderImage) X(OnDrawGizmos) X(OnGUI) X(OnValidate) X(OnSerializeNetworkView)             \
    X(OnNetworkInstantiate) X(OnDestroy) X(OnAudioFilterRead) X(OnDidApplyAnimationProperties)                \
    X(OnTriggerEnter) X(OnTriggerExit) X(OnTriggerStay) X(OnCollisionEnter) X(OnCollisionExit)                 \
    X(OnCollisionStay) X(OnCollisionEnter2D) X(OnCollisionExit2D) X(OnCollisionStay2D) X(OnTriggerEnter2D)     \
    X(OnTriggerExit2D) X(OnTriggerStay2D) X(OnJointBreak) X(OnBeforeTransformParentChanged)                    \
    X(OnTransformParentChanged) X(OnTransformChildrenChanged) X(OnParticleCollision) X(OnBecameVisible)        \
    X(OnBecameInvisible) X(OnWillRenderObject) X(OnPreCull) X(OnPostRender) X(OnPreRender)                     \
    X(OnControllerColliderHit) X(OnAnimatorMove) X(OnAnimatorIK) X(OnServerInitialized) X(OnPlayerConnected)   \
    X(OnConnectedToServer) X(OnPlayerDisconnected) X(OnDisconnectedFromServer) X(OnFailedToConnect)            \
    X(OnFailedToConnectToMasterServer) X(OnDisconnectedFromMasterServer) X(OnMasterServerEvent)                \
    X(OnLevelWasLoaded) X(OnApplicationPause) X(OnApplicationFocus) X(OnApplicationQuit) X(OnTerrainChanged)   \
    X(SetLightmapIndex) X(ShiftLightmapIndex) X(OnRectTransformRemoved) X(OnRectTransformDimensionsChange)    \
    X(OnCanvasGroupChanged) X(OnCanvasHierarchyChanged)

#define TAVIX_SCRIPT_MESSAGE_NAME(name) #name,
inline constexpr const char* kScriptMessageNames[] = {TAVIX_SCRIPT_MESSAGES(TAVIX_SCRIPT_MESSAGE_NAME)};
#undef TAVIX_SCRIPT_MESSAGE_NAME

} // namespace TavixEngine

template <class T>
    requires std::is_base_of_v<TavixEngine::MonoBehaviour, T>
struct ravlex::ImplicitMethods<T> {
    static void Register([[maybe_unused]] ravlex::ClassBuilder<T>& b)
    {
        TAVIX_SCRIPT_MESSAGES(RAVLEX_MESSAGE_METHOD)
    }
    static std::span<const char* const> Names() { return TavixEngine::kScriptMessageNames; }
};
