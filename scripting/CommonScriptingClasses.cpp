// CommonScriptingClasses: one ordered lookup table; its order is the order of the reports when classes
// are missing.
#include "scripting/CommonScriptingClasses.h"

#include "scripting/MonoManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"

#include <iterator>

namespace {

// Says which runtime lookup a table row goes through and, with it, which of the row's strings are
// read. Class and Method use assembly, namespace and class name; EngineNamespaceClass uses the
// class name alone; NamespaceClass uses the class name and namespace. ResolveCommonLookups
// switches on it, so a new kind needs a case there, or its rows would leave their fields
// untouched.
enum class CommonLookupKind
{
    Class,                // across the assemblies
    Method,               // its class quietly across the assemblies, then the method on it and its bases
    EngineNamespaceClass, // in the first assembly, namespace "TavixEngine"
    NamespaceClass,       // in the first assembly, any namespace
};

// One table row: what to look for and which field of CommonScriptingClasses receives the result.
// The macros below fill it by position, so reordering these members means reordering every macro
// and the rows written out by hand.
struct CommonLookup
{
    CommonLookupKind kind = CommonLookupKind::Class;
    // True for a row whose absence is tolerated: the field ends up null or empty just the same,
    // but CommonLookupClass and CommonLookupMethod log nothing. The two namespace kinds pass the
    // flag on to the runtime lookup.
    bool quiet = false;
    // Left empty in the rows of the two namespace kinds, which do not read it.
    const char* assembly = "";
    const char* nameSpace = "";
    const char* className = "";
    const char* methodName = "";
    // Pointers to members, not to objects, so the constant table can name a field before there is
    // a record to fill. Exactly one of the two is set in a row: klass for the three class kinds,
    // method for Method. Writing through the null one would be undefined behaviour, so kind and
    // pointer must agree.
    ScriptingClassPtr CommonScriptingClasses::*klass = nullptr;
    ScriptingMethod CommonScriptingClasses::*method = nullptr;
};

constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kCorlibAssembly = "mscorlib.dll";

// The member is checked by the compiler, but the name is only a string: a misspelt one builds and
// then shows up at load as a missing type. The two often differ in case, as in vector3 and
// "Vector3".
#define ENGINE_CLASS(member, name) \
    {CommonLookupKind::Class, false, kEngineAssembly, "TavixEngine", name, "", &CommonScriptingClasses::member, nullptr}
// Differs from ENGINE_CLASS in the quiet flag alone, so a missing class leaves null without an
// error line.
#define ENGINE_CLASS_QUIET(member, name) \
    {CommonLookupKind::Class, true, kEngineAssembly, "TavixEngine", name, "", &CommonScriptingClasses::member, nullptr}
// Takes the quiet flag as an argument because a few method rows belong to classes that are
// themselves quiet. For example, the beginGUI row expands to kind Method, not quiet,
// "TavixEngine.dll", "TavixEngine", "GUIUtility", "BeginGUI", a null klass and a pointer to the
// beginGUI field.
#define ENGINE_METHOD(member, className, methodName, quiet)                                               \
    {CommonLookupKind::Method, quiet, kEngineAssembly, "TavixEngine", className, methodName, nullptr, \
     &CommonScriptingClasses::member}
#define CORLIB_CLASS(member, nameSpace, name) \
    {CommonLookupKind::Class, false, kCorlibAssembly, nameSpace, name, "", &CommonScriptingClasses::member, nullptr}
// Has no quiet form: a core library method that is not found is always logged.
#define CORLIB_METHOD(member, nameSpace, className, methodName)                                          \
    {CommonLookupKind::Method, false, kCorlibAssembly, nameSpace, className, methodName, nullptr, \
     &CommonScriptingClasses::member}
// Same assembly as the other engine classes but a deeper namespace, which has to match in full for
// the lookup to succeed.
#define GAMECENTER_CLASS(member, name)                                                                             \
    {CommonLookupKind::Class, false, kEngineAssembly, "TavixEngine.SocialPlatforms.GameCenter", name, "",         \
     &CommonScriptingClasses::member, nullptr}

// Rows run from top to bottom, so moving one moves its error line. Otherwise they are independent:
// a method row finds its class by name and never reads a class field filled earlier, which is why
// StackTraceUtility needs no field of its own. "Event" is listed twice, for event and
// eventSecondSlot, so both fields come from the same lookup and a missing class is logged twice.
// The row for floatSingle must stay in this table, because the array class is made from it
// straight afterwards.
const CommonLookup kCommonLookups[] = {
    ENGINE_CLASS(monoBehaviour, "MonoBehaviour"),
    ENGINE_CLASS(component, "Component"),
    ENGINE_CLASS(scriptableObject, "ScriptableObject"),
    ENGINE_CLASS(vector2, "Vector2"),
    ENGINE_CLASS(vector3, "Vector3"),
    ENGINE_CLASS(vector4, "Vector4"),
    ENGINE_CLASS(rect, "Rect"),
    ENGINE_CLASS(rectOffset, "RectOffset"),
    ENGINE_CLASS(quaternion, "Quaternion"),
    ENGINE_CLASS(matrix4x4, "Matrix4x4"),
    ENGINE_CLASS(bounds, "Bounds"),
    ENGINE_CLASS(resolution, "Resolution"),
    ENGINE_CLASS(particle, "Particle"),
    ENGINE_CLASS(color, "Color"),
    ENGINE_CLASS(color32, "Color32"),

    ENGINE_CLASS_QUIET(raycastHit, "RaycastHit"),
    ENGINE_CLASS_QUIET(raycastHit2D, "RaycastHit2D"),
    ENGINE_CLASS_QUIET(animationState, "AnimationState"),
    ENGINE_CLASS_QUIET(collider, "Collider"),

    ENGINE_CLASS(camera, "Camera"),
    ENGINE_CLASS(renderTexture, "RenderTexture"),
    ENGINE_CLASS(layerMask, "LayerMask"),
    ENGINE_CLASS(waitForSeconds, "WaitForSeconds"),
    ENGINE_CLASS(waitForFixedUpdate, "WaitForFixedUpdate"),
    ENGINE_CLASS(waitForEndOfFrame, "WaitForEndOfFrame"),
    ENGINE_CLASS(characterInfo, "CharacterInfo"),

    ENGINE_METHOD(font_InvokeTextureRebuilt_Internal, "Font", "InvokeTextureRebuilt_Internal", false),

    ENGINE_CLASS_QUIET(www, "WWW"),
    ENGINE_CLASS_QUIET(mesh, "Mesh"),
    ENGINE_CLASS(coroutine, "Coroutine"),
    ENGINE_CLASS_QUIET(collision, "Collision"),
    ENGINE_CLASS_QUIET(contactPoint, "ContactPoint"),
    ENGINE_CLASS_QUIET(controllerColliderHit, "ControllerColliderHit"),
    ENGINE_CLASS_QUIET(collision2D, "Collision2D"),
    ENGINE_CLASS_QUIET(contactPoint2D, "ContactPoint2D"),

    ENGINE_CLASS(engineObject, "Object"),
    ENGINE_CLASS(event, "Event"),
    ENGINE_CLASS(serializeField, "SerializeField"),

    {CommonLookupKind::EngineNamespaceClass, false, "", "TavixEngine", "SerializePrivateVariables", "",
     &CommonScriptingClasses::serializePrivateVariables, nullptr},
    {CommonLookupKind::EngineNamespaceClass, false, "", "TavixEngine", "HideInInspector", "",
     &CommonScriptingClasses::hideInInspector, nullptr},
    {CommonLookupKind::NamespaceClass, true, "", "TavixEngine.Serialization", "FormerlySerializedAsAttribute", "",
     &CommonScriptingClasses::formerlySerializedAsAttribute, nullptr},

    ENGINE_CLASS(iSerializationCallbackReceiver, "ISerializationCallbackReceiver"),
    ENGINE_METHOD(iSerializationCallbackReceiver_OnBeforeSerialize, "ISerializationCallbackReceiver",
                  "OnBeforeSerialize", false),
    ENGINE_METHOD(iSerializationCallbackReceiver_OnAfterDeserialize, "ISerializationCallbackReceiver",
                  "OnAfterDeserialize", false),

    ENGINE_CLASS_QUIET(rpc, "RPC"),
    ENGINE_CLASS_QUIET(hostData, "HostData"),
    ENGINE_CLASS_QUIET(bitStream, "BitStream"),
    ENGINE_CLASS_QUIET(networkPlayer, "NetworkPlayer"),
    ENGINE_CLASS_QUIET(networkViewID, "NetworkViewID"),
    ENGINE_CLASS_QUIET(networkMessageInfo, "NetworkMessageInfo"),
    ENGINE_CLASS(guiStyle, "GUIStyle"),
    ENGINE_CLASS(textGenerator, "TextGenerator"),
    ENGINE_CLASS(animationCurve, "AnimationCurve"),
    ENGINE_CLASS(boneWeight, "BoneWeight"),
    ENGINE_CLASS_QUIET(terrain, "Terrain"),
    ENGINE_CLASS_QUIET(detailPrototype, "DetailPrototype"),
    ENGINE_CLASS_QUIET(treePrototype, "TreePrototype"),
    ENGINE_CLASS_QUIET(treeInstance, "TreeInstance"),
    ENGINE_CLASS_QUIET(splatPrototype, "SplatPrototype"),
    ENGINE_CLASS(animationEvent, "AnimationEvent"),
    ENGINE_CLASS(assetBundleRequest, "AssetBundleRequest"),
    ENGINE_CLASS_QUIET(resourceRequest, "ResourceRequest"),
    ENGINE_CLASS(asyncOperation, "AsyncOperation"),
    ENGINE_CLASS(assetBundleCreateRequest, "AssetBundleCreateRequest"),
    ENGINE_CLASS(cacheIndex, "CacheIndex"),
    ENGINE_CLASS_QUIET(cachedFile, "CachedFile"),
    ENGINE_CLASS(keyframe, "Keyframe"),
    ENGINE_CLASS(eventSecondSlot, "Event"),
    ENGINE_CLASS_QUIET(imageEffectOpaque, "ImageEffectOpaque"),
    ENGINE_CLASS_QUIET(imageEffectTransformsToLDR, "ImageEffectTransformsToLDR"),

    CORLIB_CLASS(iEnumerator, "System.Collections", "IEnumerator"),
    CORLIB_CLASS(systemObject, "System", "Object"),
    CORLIB_CLASS(systemString, "System", "String"),
    CORLIB_CLASS(int_32, "System", "Int32"),
    CORLIB_CLASS(int_64, "System", "Int64"),
    CORLIB_CLASS(floatSingle, "System", "Single"),
    CORLIB_CLASS(floatDouble, "System", "Double"),
    CORLIB_CLASS(byteClass, "System", "Byte"),
    CORLIB_CLASS(intPtr, "System", "IntPtr"),
    CORLIB_CLASS(uInt_16, "System", "UInt16"),
    CORLIB_CLASS(uInt_32, "System", "UInt32"),
    CORLIB_CLASS(int_16, "System", "Int16"),
    CORLIB_CLASS(boolean, "System", "Boolean"),
    CORLIB_CLASS(multicastDelegate, "System", "MulticastDelegate"),

    ENGINE_METHOD(getRequiredComponents, "AttributeHelperEngine", "GetRequiredComponents", false),
    ENGINE_METHOD(getParentTypeDisallowingMultipleInclusion, "AttributeHelperEngine",
                  "GetParentTypeDisallowingMultipleInclusion", false),
    ENGINE_METHOD(setupCoroutine_InvokeMember, "SetupCoroutine", "InvokeMember", false),
    ENGINE_METHOD(setupCoroutine_InvokeStatic, "SetupCoroutine", "InvokeStatic", false),
    ENGINE_METHOD(checkIsEditorScript, "AttributeHelperEngine", "CheckIsEditorScript", false),
    ENGINE_METHOD(extractStackTrace, "StackTraceUtility", "ExtractStackTrace", false),
    ENGINE_METHOD(extractStringFromExceptionInternal, "StackTraceUtility", "ExtractStringFromExceptionInternal", false),
    ENGINE_METHOD(postprocessStacktrace, "StackTraceUtility", "PostprocessStacktrace", false),
    CORLIB_METHOD(iEnumerator_MoveNext, "System.Collections", "IEnumerator", "MoveNext"),
    ENGINE_METHOD(callLogCallback, "Application", "CallLogCallback", false),
    CORLIB_METHOD(iEnumerator_get_Current, "System.Collections", "IEnumerator", "get_Current"),
    CORLIB_METHOD(iDisposable_Dispose, "System", "IDisposable", "Dispose"),
    ENGINE_METHOD(beginGUI, "GUIUtility", "BeginGUI", false),
    ENGINE_METHOD(endGUI, "GUIUtility", "EndGUI", false),
    ENGINE_METHOD(callWindowDelegate, "GUI", "CallWindowDelegate", false),
    ENGINE_METHOD(makeMasterEventCurrent, "Event", "Internal_MakeMasterEventCurrent", false),
    ENGINE_METHOD(doSendMouseEvents, "SendMouseEvents", "DoSendMouseEvents", false),
    ENGINE_METHOD(setProjectFolder, "StackTraceUtility", "SetProjectFolder", false),

    CORLIB_CLASS(enumClass, "System", "Enum"),
};

// Resolved after the array class of Single.
const CommonLookup kLaterCommonLookups[] = {
    ENGINE_CLASS(gradient, "Gradient"),
    ENGINE_CLASS(gradientColorKey, "GradientColorKey"),
    ENGINE_CLASS(gradientAlphaKey, "GradientAlphaKey"),
    ENGINE_CLASS_QUIET(proceduralPropertyDescription, "ProceduralPropertyDescription"),
    ENGINE_CLASS(animatorStateInfo, "AnimatorStateInfo"),
    ENGINE_CLASS(animatorTransitionInfo, "AnimatorTransitionInfo"),
    ENGINE_CLASS_QUIET(animationInfo, "AnimationInfo"),
    ENGINE_CLASS(skeletonBone, "SkeletonBone"),
    ENGINE_CLASS(humanBone, "HumanBone"),
    ENGINE_CLASS(uiVertex, "UIVertex"),
    ENGINE_CLASS(uiCharInfo, "UICharInfo"),
    ENGINE_CLASS(uiLineInfo, "UILineInfo"),

    GAMECENTER_CLASS(gameCenterPlatform, "GameCenterPlatform"),
    GAMECENTER_CLASS(gcAchievementData, "GcAchievementData"),
    GAMECENTER_CLASS(gcAchievementDescriptionData, "GcAchievementDescriptionData"),
    GAMECENTER_CLASS(gcScoreData, "GcScoreData"),
    GAMECENTER_CLASS(gcUserProfileData, "GcUserProfileData"),

    ENGINE_CLASS_QUIET(webCamDevice, "WebCamDevice"),
    ENGINE_CLASS(display, "Display"),
    ENGINE_METHOD(display_RecreateDisplayList, "Display", "RecreateDisplayList", false),
    ENGINE_METHOD(display_FireDisplaysUpdated, "Display", "FireDisplaysUpdated", false),

    ENGINE_CLASS_QUIET(adBannerView, "ADBannerView"),
    ENGINE_CLASS_QUIET(adInterstitialAd, "ADInterstitialAd"),
    ENGINE_METHOD(adBannerView_FireBannerWasClicked, "ADBannerView", "FireBannerWasClicked", true),
    ENGINE_METHOD(adBannerView_FireBannerWasLoaded, "ADBannerView", "FireBannerWasLoaded", true),
    ENGINE_METHOD(adInterstitialAd_FireInterstitialWasLoaded, "ADInterstitialAd", "FireInterstitialWasLoaded", true),
    ENGINE_CLASS_QUIET(localNotification, "LocalNotification"),
    ENGINE_CLASS_QUIET(remoteNotification, "RemoteNotification"),
};

#undef ENGINE_CLASS
#undef ENGINE_CLASS_QUIET
#undef ENGINE_METHOD
#undef CORLIB_CLASS
#undef CORLIB_METHOD
#undef GAMECENTER_CLASS

// Returns null for a class that is not found, whether or not that is logged. A missing Camera
// gives "Unable to find type [TavixEngine.dll]TavixEngine.Camera", while a missing WWW, a quiet
// row, gives no line here.
ScriptingClassPtr CommonLookupClass(const CommonLookup& lookup)
{
    ScriptingClassPtr klass = ScriptingClassFromAssembly(lookup.assembly, lookup.nameSpace, lookup.className);
    if (klass == nullptr && !lookup.quiet)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", lookup.assembly, lookup.nameSpace, lookup.className)
                        .c_str());
    return klass;
}

// Finds the class afresh from the row's strings and then the method on it by name. A class that is
// not found gets no type line of its own, so one failed row logs at most one line, such as "Unable
// to find method MoveNext in [mscorlib.dll]System.Collections.IEnumerator".
ScriptingMethod CommonLookupMethod(const CommonLookup& lookup)
{
    ScriptingClassPtr klass = ScriptingClassFromAssembly(lookup.assembly, lookup.nameSpace, lookup.className);
    const ScriptingMethod method = ScriptingClassFindMethod(klass, lookup.methodName, -1, 0);
    // An unfound method is an empty ScriptingMethod rather than a null pointer, hence the IsEmpty
    // test.
    if (method.IsEmpty() && !lookup.quiet)
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", lookup.methodName, lookup.assembly,
                                 lookup.nameSpace, lookup.className)
                        .c_str());
    return method;
}

// Writes one field of classes for each row, in row order. The result is stored even when nothing
// was found, so resolving into a record that was filled before replaces an old pointer with null
// instead of keeping it.
void ResolveCommonLookups(CommonScriptingClasses& classes, const CommonLookup* lookups, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const CommonLookup& lookup = lookups[i];
        switch (lookup.kind)
        {
        case CommonLookupKind::Class:
            // The row's member pointer is applied to this record: the row made with
            // &CommonScriptingClasses::vector3 stores into classes.vector3.
            classes.*lookup.klass = CommonLookupClass(lookup);
            break;
        case CommonLookupKind::Method:
            classes.*lookup.method = CommonLookupMethod(lookup);
            break;
        case CommonLookupKind::EngineNamespaceClass:
            // The namespace written in these rows is not passed on; changing it there would not
            // change the lookup.
            classes.*lookup.klass = ScriptingClassFromEngineNamespace(lookup.className, lookup.quiet);
            break;
        case CommonLookupKind::NamespaceClass:
            // Class name first, then namespace, the reverse of ScriptingClassFromAssembly. Both
            // are plain strings, so swapping them would still compile and only the lookup would
            // fail.
            classes.*lookup.klass = ScriptingClassFromNamespace(lookup.className, lookup.nameSpace, lookup.quiet);
            break;
        }
    }
}

} // namespace

// Runs the first table, derives the array class, then runs the second table. The three steps write
// separate fields, but their order matters for the array class and for the sequence of error
// lines.
void ResolveCommonScriptingClasses(CommonScriptingClasses& classes)
{
    ResolveCommonLookups(classes, kCommonLookups, std::size(kCommonLookups));
    // The one field that is made from another instead of being looked up by name. It needs
    // floatSingle from the first table; run any earlier on a fresh record, it would be given null.
    // The 1 is the number of dimensions.
    classes.floatSingleArray = ScriptingArrayClass(classes.floatSingle, 1);
    // No row here reads the array class; running this table last puts its error lines behind those
    // of the first.
    ResolveCommonLookups(classes, kLaterCommonLookups, std::size(kLaterCommonLookups));
}
