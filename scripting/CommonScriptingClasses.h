// CommonScriptingClasses: the managed classes and methods native code calls or tests against, resolved
// once per load; null (or the empty method) where a lookup found nothing.
#pragma once

#include "scripting/ScriptingTypes.h"

// Holds one field for each managed class or method that native code wants to reach without
// searching by name again. Fields start as null or the empty method, and
// ResolveCommonScriptingClasses then writes them through the member pointers in its tables, so a
// new field also needs a row there or it keeps its default. Since a lookup may find nothing, users
// must expect null: the coroutine code, which gets the record from the ScriptingManager, treats a
// null class as one that no yielded object matches.
struct CommonScriptingClasses
{
    // Engine classes ("TavixEngine.dll", namespace "TavixEngine").
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr particle = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    // This class and the next three are quiet lookups: when one is missing, the null here is the
    // only sign of it.
    ScriptingClassPtr raycastHit = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr collider = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    // A coroutine that yields an instance is queued again with the float in the instance's first
    // field as its delay, so yielding one that holds 2 passes a delay of 2.0 seconds.
    ScriptingClassPtr waitForSeconds = nullptr;
    // Yielding an instance queues the coroutine's next step for the fixed frame rate run.
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    // Yielding an instance queues the next step for the end of the frame, with a negative delay so
    // that it is due at once.
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr characterInfo = nullptr;
    // Stands among the classes because the fields follow the order of the lookup table. Test a
    // method field with IsEmpty(), not against null.
    ScriptingMethod font_InvokeTextureRebuilt_Internal = kEmptyScriptingMethod;
    // Coroutine yields are tested against this class before asyncOperation, and a match goes to
    // the web request hook first. The lookup is quiet.
    ScriptingClassPtr www = nullptr;
    ScriptingClassPtr mesh = nullptr;
    // WrapCoroutineForScript creates its handles from this class and keeps the record's address in
    // their first field. Yielding such a handle makes one coroutine wait for another.
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr engineObject = nullptr; // the managed base of every wrapper
    ScriptingClassPtr event = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    // This class and hideInInspector are found by name in the engine namespace, without naming an
    // assembly.
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr hideInInspector = nullptr;
    // Lives in "TavixEngine.Serialization", unlike the other classes of this group, and its lookup
    // is quiet.
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr;
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr;
    ScriptingMethod iSerializationCallbackReceiver_OnBeforeSerialize = kEmptyScriptingMethod;
    ScriptingMethod iSerializationCallbackReceiver_OnAfterDeserialize = kEmptyScriptingMethod;
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingClassPtr textGenerator = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingClassPtr terrain = nullptr;
    ScriptingClassPtr detailPrototype = nullptr;
    ScriptingClassPtr treePrototype = nullptr;
    ScriptingClassPtr treeInstance = nullptr;
    ScriptingClassPtr splatPrototype = nullptr;
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    // An instance holds the native AsyncOperation pointer in its first field, right after the
    // 16-byte object header. Both the coroutine wait and the finalizer's release read it from
    // there.
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr cachedFile = nullptr;
    ScriptingClassPtr keyframe = nullptr;
    // Filled from the same class name as event, so the two refer to the same managed class.
    ScriptingClassPtr eventSecondSlot = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;

    // Core library classes ("mscorlib.dll").
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr systemString = nullptr;
    ScriptingClassPtr int_32 = nullptr;
    ScriptingClassPtr int_64 = nullptr;
    // Has to be resolved before floatSingleArray, which is built from it.
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt_16 = nullptr;
    ScriptingClassPtr uInt_32 = nullptr;
    ScriptingClassPtr int_16 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;

    // Methods the engine calls.
    ScriptingMethod getRequiredComponents = kEmptyScriptingMethod;
    ScriptingMethod getParentTypeDisallowingMultipleInclusion = kEmptyScriptingMethod;
    ScriptingMethod setupCoroutine_InvokeMember = kEmptyScriptingMethod;
    ScriptingMethod setupCoroutine_InvokeStatic = kEmptyScriptingMethod;
    ScriptingMethod checkIsEditorScript = kEmptyScriptingMethod;
    ScriptingMethod extractStackTrace = kEmptyScriptingMethod;
    ScriptingMethod extractStringFromExceptionInternal = kEmptyScriptingMethod;
    ScriptingMethod postprocessStacktrace = kEmptyScriptingMethod;
    // Found on the core library's interface, as are iEnumerator_get_Current and
    // iDisposable_Dispose; the other methods of this group come from engine classes.
    ScriptingMethod iEnumerator_MoveNext = kEmptyScriptingMethod;
    ScriptingMethod callLogCallback = kEmptyScriptingMethod;
    ScriptingMethod iEnumerator_get_Current = kEmptyScriptingMethod;
    ScriptingMethod iDisposable_Dispose = kEmptyScriptingMethod;
    ScriptingMethod beginGUI = kEmptyScriptingMethod;
    ScriptingMethod endGUI = kEmptyScriptingMethod;
    ScriptingMethod callWindowDelegate = kEmptyScriptingMethod;
    ScriptingMethod makeMasterEventCurrent = kEmptyScriptingMethod;
    ScriptingMethod doSendMouseEvents = kEmptyScriptingMethod;
    ScriptingMethod setProjectFolder = kEmptyScriptingMethod;

    // The core library's System.Enum, resolved at the end of the first table.
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr; // one-dimensional arrays of Single

    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animationInfo = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingClassPtr uiCharInfo = nullptr;
    ScriptingClassPtr uiLineInfo = nullptr;

    // This class and the four Gc classes come from the namespace
    // "TavixEngine.SocialPlatforms.GameCenter".
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;

    ScriptingClassPtr webCamDevice = nullptr;
    ScriptingClassPtr display = nullptr;
    ScriptingMethod display_RecreateDisplayList = kEmptyScriptingMethod;
    ScriptingMethod display_FireDisplaysUpdated = kEmptyScriptingMethod;

    // The ad classes, their three methods and the two notification classes are all quiet lookups.
    // Check for null or IsEmpty() before use, since no error line will have announced a missing
    // one.
    ScriptingClassPtr adBannerView = nullptr;
    ScriptingClassPtr adInterstitialAd = nullptr;
    ScriptingMethod adBannerView_FireBannerWasClicked = kEmptyScriptingMethod;
    ScriptingMethod adBannerView_FireBannerWasLoaded = kEmptyScriptingMethod;
    ScriptingMethod adInterstitialAd_FireInterstitialWasLoaded = kEmptyScriptingMethod;
    ScriptingClassPtr localNotification = nullptr;
    ScriptingClassPtr remoteNotification = nullptr;
};

// Fills every entry in the fixed order of the lookup table, logging the lookups that must succeed.
void ResolveCommonScriptingClasses(CommonScriptingClasses& classes);
