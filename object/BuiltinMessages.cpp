// BuiltinMessages: every message the engine sends to components, defined once.
#include "object/BuiltinMessages.h"

#include "object/ClassIDs.h"

// Defined in one unit so they register in this order during static initialisation.
MessageIdentifier kOnTriggerEnterMessage("OnTriggerEnter", kSendToScripts, ClassIDs::Collider);
MessageIdentifier kOnTriggerExitMessage("OnTriggerExit", kSendToScripts, ClassIDs::Collider);
MessageIdentifier kOnTriggerStayMessage("OnTriggerStay", kSendToScripts, ClassIDs::Collider);
MessageIdentifier kOnCollisionEnterMessage("OnCollisionEnter", kSendToScripts, kMessageParameterCollision);
MessageIdentifier kOnCollisionExitMessage("OnCollisionExit", kSendToScripts, kMessageParameterCollision);
MessageIdentifier kOnCollisionStayMessage("OnCollisionStay", kSendToScripts, kMessageParameterCollision);
MessageIdentifier kOnCollisionEnter2DMessage("OnCollisionEnter2D", kSendToScripts, kMessageParameterCollision2D);
MessageIdentifier kOnCollisionExit2DMessage("OnCollisionExit2D", kSendToScripts, kMessageParameterCollision2D);
MessageIdentifier kOnCollisionStay2DMessage("OnCollisionStay2D", kSendToScripts, kMessageParameterCollision2D);
MessageIdentifier kOnTriggerEnter2DMessage("OnTriggerEnter2D", kSendToScripts, ClassIDs::Collider2D);
MessageIdentifier kOnTriggerExit2DMessage("OnTriggerExit2D", kSendToScripts, ClassIDs::Collider2D);
MessageIdentifier kOnTriggerStay2DMessage("OnTriggerStay2D", kSendToScripts, ClassIDs::Collider2D);
MessageIdentifier kOnJointBreakMessage("OnJointBreak", kSendToScripts, kMessageParameterFloat);
MessageIdentifier kOnTransformChangedMessage("OnTransformChanged", 0, kMessageParameterInt);
MessageIdentifier kOnBeforeTransformParentChangedMessage("OnBeforeTransformParentChanged", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnTransformParentChangedMessage("OnTransformParentChanged", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnTransformChildrenChangedMessage("OnTransformChildrenChanged", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnParticleCollisionMessage("OnParticleCollision", kSendToScripts, ClassIDs::GameObject);
MessageIdentifier kOnDidModifyMeshValidityMessage("OnDidModifyMeshValidity", 0, kMessageParameterNone);
MessageIdentifier kOnDidModifyMeshDeleteMessage("OnDidModifyMeshDelete", 0, ClassIDs::Mesh);
MessageIdentifier kOnDidModifyMeshBoundsMessage("OnDidModifyMeshBounds", 0, kMessageParameterNone);
MessageIdentifier kOnDidModifyMeshMessage("OnDidModifyMesh", 0, kMessageParameterNone);
MessageIdentifier kOnLayersChangedMessage("OnLayersChanged", 0, kMessageParameterNone);
MessageIdentifier kOnDestroyedComponentMessage("OnDestroyedComponent", kDontIndexMessage, kMessageParameterNone);
MessageIdentifier kOnDidAddComponentMessage("OnDidAddComponent", 0, ClassIDs::Component);
MessageIdentifier kOnBecameVisibleMessage("OnBecameVisible", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnBecameInvisibleMessage("OnBecameInvisible", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnWillRenderObjectMessage("OnWillRenderObject", kSendToScripts | kScriptsCalledDirectly, kMessageParameterNone);
MessageIdentifier kOnPreCullMessage("OnPreCull", kSendToScripts | kScriptsCalledDirectly, kMessageParameterNone);
MessageIdentifier kOnPostRenderMessage("OnPostRender", kSendToScripts | kScriptsCalledDirectly, kMessageParameterNone);
MessageIdentifier kOnPreRenderMessage("OnPreRender", kSendToScripts | kScriptsCalledDirectly, kMessageParameterNone);
MessageIdentifier kOnControllerColliderHitMessage("OnControllerColliderHit", kSendToScripts, kMessageParameterControllerHit);
MessageIdentifier kOnAnimatorMoveMessage("OnAnimatorMove", kSendToScripts | kScriptsCalledDirectly, kMessageParameterNone);
MessageIdentifier kOnAnimatorMoveBuiltinMessage("OnAnimatorMoveBuiltin", 0, kMessageParameterAnimatorMove);
MessageIdentifier kOnAnimatorIKMessage("OnAnimatorIK", kSendToScripts | kScriptsCalledDirectly, kMessageParameterInt);
MessageIdentifier kForceRecreateColliderMessage("ForceRecreateCollider", 0, kMessageParameterNone);
MessageIdentifier kRecreateRigidBodyDependencies2DMessage("RecreateRigidBodyDependencies2D", 0, ClassIDs::Rigidbody2D);
MessageIdentifier kOnServerInitializedMessage("OnServerInitialized", kSendToScripts, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kOnPlayerConnectedMessage("OnPlayerConnected", kSendToScripts, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kOnConnectedToServerMessage("OnConnectedToServer", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnPlayerDisconnectedMessage("OnPlayerDisconnected", kSendToScripts, kMessageParameterInt, "NetworkPlayer");
MessageIdentifier kOnDisconnectedFromServerMessage("OnDisconnectedFromServer", kSendToScripts, kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kOnFailedToConnectMessage("OnFailedToConnect", kSendToScripts, kMessageParameterInt, "NetworkConnectionError");
MessageIdentifier kOnFailedToConnectToMasterServerMessage("OnFailedToConnectToMasterServer", kSendToScripts, kMessageParameterInt, "NetworkConnectionError");
MessageIdentifier kOnDisconnectedFromMasterServerMessage("OnDisconnectedFromMasterServer", kSendToScripts, kMessageParameterInt, "NetworkDisconnection");
MessageIdentifier kOnMasterServerEventMessage("OnMasterServerEvent", kSendToScripts, kMessageParameterInt, "MasterServerEvent");
MessageIdentifier kOnLevelWasLoadedMessage("OnLevelWasLoaded", kSendToScripts, kMessageParameterInt);
MessageIdentifier kOnApplicationPauseMessage("OnApplicationPause", kSendToScripts, kMessageParameterBool);
MessageIdentifier kOnApplicationFocusMessage("OnApplicationFocus", kSendToScripts, kMessageParameterBool);
MessageIdentifier kOnApplicationQuitMessage("OnApplicationQuit", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnTerrainChangedMessage("OnTerrainChanged", kSendToScripts, kMessageParameterInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndexMessage("SetLightmapIndex", kSendToScripts, kMessageParameterInt);
MessageIdentifier kShiftLightmapIndexMessage("ShiftLightmapIndex", kSendToScripts, kMessageParameterInt);
MessageIdentifier kOnDidModifyAnimatorControllerMessage("OnDidModifyAnimatorController", 0, kMessageParameterNone);
MessageIdentifier kOnDidModifyMotionMessage("OnDidModifyMotion", 0, kMessageParameterNone);
MessageIdentifier kOnDidVelocityChangeMessage("OnDidVelocityChange", kScriptsCalledDirectly, kMessageParameterVelocityChange);
MessageIdentifier kOnDidModifyAvatarMessage("OnDidModifyAvatar", 0, kMessageParameterNone);
MessageIdentifier kOnRectTransformRemovedMessage("OnRectTransformRemoved", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnRectTransformDimensionsChangeMessage("OnRectTransformDimensionsChange", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnCanvasGroupChangedMessage("OnCanvasGroupChanged", kSendToScripts, kMessageParameterNone);
MessageIdentifier kOnCanvasHierarchyChangedMessage("OnCanvasHierarchyChanged", kSendToScripts, kMessageParameterNone);
