// ClassIDs: the fixed class ID of every engine object class, with its registered name, base and abstract flag.
#pragma once

#include <cstdint>
#include <span>

// Class IDs are part of the stored format: asset files name every object's class by its ID.
namespace ClassIDs
{
// Object is the root of the derivation chain, and its ID 0 is also an answer elsewhere:
// ClassRegistry::GetSuperClassID returns 0 both for a direct child of Object and for a class
// without a base entry, so 0 alone does not tell the two apart. A failed name lookup returns -1
// instead.
constexpr int32_t Object = 0;
constexpr int32_t GameObject = 1;
constexpr int32_t Component = 2;
constexpr int32_t LevelGameManager = 3;
// The cloning code tests for transforms with IsDerivedFrom against this ID, not with equality, so
// a RectTransform (224) is handled as a transform too.
constexpr int32_t Transform = 4;
constexpr int32_t TimeManager = 5;
constexpr int32_t GlobalGameManager = 6;
// The numbering has gaps (7 is skipped here, 10 and 14 further down). A skipped number names no
// class, and its slot in the registry's direct lookup array stays null.
constexpr int32_t Behaviour = 8;
constexpr int32_t GameManager = 9;
// This ID is not in kCoreClassRegistrationOrder, so callbacks handed to SetCoreClassCallbacks for
// it would not reach the class-callback table; they have to arrive through AddClassCallbacks.
constexpr int32_t AudioManager = 11;
constexpr int32_t ParticleAnimator = 12;
constexpr int32_t InputManager = 13;
constexpr int32_t EllipsoidParticleEmitter = 15;
constexpr int32_t Pipeline = 17;
constexpr int32_t EditorExtension = 18;
constexpr int32_t Physics2DSettings = 19;
constexpr int32_t Camera = 20;
constexpr int32_t Material = 21;
// A lower ID does not mean a class nearer the root: MeshRenderer (23) derives from Renderer (25).
// Registration in ascending order therefore meets some classes before their bases, which is why
// AddClassFromTable registers a missing base first.
constexpr int32_t MeshRenderer = 23;
constexpr int32_t Renderer = 25;
constexpr int32_t ParticleRenderer = 26;
constexpr int32_t Texture = 27;
constexpr int32_t Texture2D = 28;
constexpr int32_t SceneSettings = 29;
constexpr int32_t GraphicsSettings = 30;
constexpr int32_t MeshFilter = 33;
constexpr int32_t OcclusionPortal = 41;
constexpr int32_t Mesh = 43;
constexpr int32_t Skybox = 45;
constexpr int32_t QualitySettings = 47;
constexpr int32_t Shader = 48;
constexpr int32_t TextAsset = 49;
constexpr int32_t Rigidbody2D = 50;
constexpr int32_t Collider2D = 53;
constexpr int32_t Rigidbody = 54;
constexpr int32_t PhysicsManager = 55;
constexpr int32_t Collider = 56;
constexpr int32_t Joint = 57;
constexpr int32_t CircleCollider2D = 58;
constexpr int32_t HingeJoint = 59;
constexpr int32_t PolygonCollider2D = 60;
constexpr int32_t BoxCollider2D = 61;
constexpr int32_t PhysicsMaterial2D = 62;
constexpr int32_t MeshCollider = 64;
constexpr int32_t BoxCollider = 65;
constexpr int32_t EdgeCollider2D = 68;
constexpr int32_t PolygonColliderBase2D = 69;
constexpr int32_t ComputeShader = 72;
constexpr int32_t AnimationClip = 74;
constexpr int32_t ConstantForce = 75;
constexpr int32_t WorldParticleCollider = 76;
constexpr int32_t TagManager = 78;
constexpr int32_t AudioListener = 81;
constexpr int32_t AudioSource = 82;
constexpr int32_t AudioClip = 83;
constexpr int32_t RenderTexture = 84;
constexpr int32_t MeshParticleEmitter = 87;
constexpr int32_t ParticleEmitter = 88;
constexpr int32_t Cubemap = 89;
constexpr int32_t Avatar = 90;
constexpr int32_t AnimatorController = 91;
constexpr int32_t GUILayer = 92;
constexpr int32_t RuntimeAnimatorController = 93;
constexpr int32_t ScriptMapper = 94;
constexpr int32_t Animator = 95;
constexpr int32_t TrailRenderer = 96;
constexpr int32_t DelayedCallManager = 98;
constexpr int32_t TextMesh = 102;
constexpr int32_t RenderSettings = 104;
constexpr int32_t Light = 108;
constexpr int32_t CGProgram = 109;
constexpr int32_t Animation = 111;
// Cloning treats classes derived from this one apart: the script is copied through a hook as the
// shell is made, and once such data is about to be copied the remap table drops its object
// pointers, since script code may destroy objects.
constexpr int32_t MonoBehaviour = 114;
constexpr int32_t MonoScript = 115;
constexpr int32_t MonoManager = 116;
constexpr int32_t Texture3D = 117;
constexpr int32_t Projector = 119;
constexpr int32_t LineRenderer = 120;
constexpr int32_t Flare = 121;
constexpr int32_t Halo = 122;
constexpr int32_t LensFlare = 123;
constexpr int32_t FlareLayer = 124;
constexpr int32_t HaloLayer = 125;
constexpr int32_t NavMeshLayers = 126;
constexpr int32_t HaloManager = 127;
constexpr int32_t Font = 128;
constexpr int32_t PlayerSettings = 129;
constexpr int32_t NamedObject = 130;
constexpr int32_t GUITexture = 131;
constexpr int32_t GUIText = 132;
constexpr int32_t GUIElement = 133;
constexpr int32_t PhysicMaterial = 134;
constexpr int32_t SphereCollider = 135;
constexpr int32_t CapsuleCollider = 136;
constexpr int32_t SkinnedMeshRenderer = 137;
constexpr int32_t FixedJoint = 138;
constexpr int32_t RaycastCollider = 140;
constexpr int32_t BuildSettings = 141;
constexpr int32_t AssetBundle = 142;
constexpr int32_t CharacterController = 143;
constexpr int32_t CharacterJoint = 144;
constexpr int32_t SpringJoint = 145;
constexpr int32_t WheelCollider = 146;
constexpr int32_t ResourceManager = 147;
constexpr int32_t NetworkView = 148;
constexpr int32_t NetworkManager = 149;
constexpr int32_t PreloadData = 150;
constexpr int32_t ConfigurableJoint = 153;
constexpr int32_t TerrainCollider = 154;
constexpr int32_t MasterServerInterface = 155;
constexpr int32_t TerrainData = 156;
constexpr int32_t LightmapSettings = 157;
constexpr int32_t WebCamTexture = 158;
constexpr int32_t InteractiveCloth = 160;
constexpr int32_t ClothRenderer = 161;
constexpr int32_t SkinnedCloth = 163;
constexpr int32_t AudioReverbFilter = 164;
constexpr int32_t AudioHighPassFilter = 165;
constexpr int32_t AudioChorusFilter = 166;
constexpr int32_t AudioReverbZone = 167;
constexpr int32_t AudioEchoFilter = 168;
constexpr int32_t AudioLowPassFilter = 169;
constexpr int32_t AudioDistortionFilter = 170;
constexpr int32_t SparseTexture = 171;
constexpr int32_t AudioBehaviour = 180;
constexpr int32_t AudioFilter = 181;
constexpr int32_t WindZone = 182;
constexpr int32_t Cloth = 183;
constexpr int32_t SubstanceArchive = 184;
constexpr int32_t ProceduralMaterial = 185;
constexpr int32_t ProceduralTexture = 186;
constexpr int32_t OffMeshLink = 191;
constexpr int32_t OcclusionArea = 192;
constexpr int32_t Tree = 193;
constexpr int32_t NavMesh = 194;
constexpr int32_t NavMeshAgent = 195;
constexpr int32_t NavMeshSettings = 196;
constexpr int32_t LightProbes = 197;
constexpr int32_t ParticleSystem = 198;
constexpr int32_t ParticleSystemRenderer = 199;
constexpr int32_t LODGroup = 205;
constexpr int32_t Motion = 207;
constexpr int32_t NavMeshObstacle = 208;
constexpr int32_t SpriteRenderer = 212;
constexpr int32_t Sprite = 213;
constexpr int32_t LightProbeGroup = 220;
constexpr int32_t AnimatorOverrideController = 221;
constexpr int32_t CanvasRenderer = 222;
constexpr int32_t Canvas = 223;
// Instantiation compares with this ID exactly, because a rect transform has to work out its pose
// from its anchors before a world position is set on it.
constexpr int32_t RectTransform = 224;
constexpr int32_t CanvasGroup = 225;
constexpr int32_t AnchoredJoint2D = 229;
constexpr int32_t Joint2D = 230;
constexpr int32_t SpringJoint2D = 231;
constexpr int32_t DistanceJoint2D = 232;
constexpr int32_t HingeJoint2D = 233;
constexpr int32_t SliderJoint2D = 234;
// The highest ID, one below kClassIDBound (236). A class with a higher ID needs a larger bound, or
// it gets no row in the derivation matrix and is found only by a map search.
constexpr int32_t WheelJoint2D = 235;
} // namespace ClassIDs

// Every class ID lies below this bound; the derivation matrix is this many rows and columns.
constexpr int32_t kClassIDBound = 236;
// Classes the engine registers, Object included.
constexpr int32_t kRegisteredClassCount = 158;

// One row of the class-ID table. AddClassFromTable takes the base, name and abstract flag from
// here, so a class's register callback supplies just its ID, instance size and factory.
struct ClassIDInfo
{
    int32_t classID = -1;
    // A negative base ends the recursion in ClassRegistryRegisterBase and leaves the registry
    // entry's base pointer null, which in turn ends the ancestor walk of the matrix.
    int32_t baseClassID = -1;     // -1 only for Object
    // Must be set before the row is used for registration: AddClass builds a std::string from it,
    // which a null pointer does not allow.
    const char* name = nullptr;   // the registered name, stored in type trees
    // When set, AddClassFromTable registers a null factory whatever factory the caller passed, and
    // CollectDerivedClassIDs can leave the class out.
    bool isAbstract = false;      // its factory makes no object
};

// Every class of the system in ascending class-ID order. Classes register themselves with these values.
std::span<const ClassIDInfo> GetClassIDTable();

// Null for an ID that no class has.
const ClassIDInfo* FindClassIDInfo(int32_t classID);
