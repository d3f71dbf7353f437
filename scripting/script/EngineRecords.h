// EngineRecords: script classes the engine looks up by name at start-up whose members come with their own parts
// of the script API: their base and stored fields only, so native code finds them and their layout holds (the
// animation event's members, over the animation bindings file, are here too).
#pragma once

#include "scripting/script/AsyncOperation.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Font.h"
#include "scripting/script/MathValueTypes.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Object.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// A screen mode and a particle: no engine call takes or returns them; each field has a getter and a setter.
struct Resolution {
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;  // hertz

    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};
struct Particle {
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size = 0;
    float m_Rotation = 0;
    float m_AngularVelocity = 0;
    float m_Energy = 0;        // seconds left
    float m_StartEnergy = 0;   // seconds it started with
    Color m_Color;

    Vector3 get_position() const { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_energy() const { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }
};

// Records without a description of their own yet: known by name, nothing stored.
struct CacheIndex : ravlex::Object {};
struct AnimatorStateInfo : ravlex::Object {};
struct AnimatorTransitionInfo : ravlex::Object {};
struct SkeletonBone : ravlex::Object {};
struct HumanBone : ravlex::Object {};

// One character of a font: the layout is the font's own character record.
struct CharacterInfo {
    int32_t index = 0;
    Rect uv;
    Rect vert;
    float width = 0;
    int32_t size = 0;
    int32_t style = 0;
    bool flipped = false;
};

// Canvas text and mesh records, laid out as the native text generator writes them.
struct UIVertex {
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;
};
struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0;
};
struct UILineInfo {
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

// A GUI input or pass event: the native event record it owns and reads and writes (Event.cpp). Every member but
// the finaliser raises NullReferenceException "GetRef" once the record is gone.
struct Event : ravlex::Object {
    void* m_Ptr = nullptr;

    // The event that controls read, and the one bound to the native GUI's current record (made on first need).
    static Event* s_Current;
    static Event* s_MasterEvent;

    // A new empty record (type 11).
    Event();
    RAVLEX_STAMP_CONSTRUCTOR(Event, ravlex::Object)
    // Frees the record.
    void Finalize();

    int32_t get_rawType();
    int32_t get_type();
    int32_t GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    int32_t get_modifiers();
    int32_t get_character();
    ravlex::String* get_commandName();
    int32_t get_keyCode();
    void Use();
    // The oldest queued input event into outEvent's record; false when none is queued.
    static bool PopEvent(Event* outEvent);
    static Event* get_current();
    // Binds the master event's record as the native GUI's current event and makes it current here.
    static void Internal_MakeMasterEventCurrent();

    bool get_isKey();
    bool get_isMouse();
    // Key events by key code and modifiers, pointer events by position; (h * 37) | modifiers.
    int32_t Hash();
    bool SameAs(ravlex::Object* other);
    ravlex::String* Describe();
};

// The settings of one text generation, passed by value; the generator compares them with those of its last one.
struct TextSettings {
    Font* font = nullptr;
    Color color;
    int32_t fontSize = 0;
    float lineSpacing = 0;
    bool richText = false;
    float scaleFactor = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool bestFit = false;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    bool updateBounds = false;
    int32_t verticalOverflowMode = 0;
    int32_t horizontalOverflowMode = 0;
    Vector2 extents;
    Vector2 pivot;
    bool allowOutOfBounds = false;

    // Colours equal after conversion to 8-bit channels.
    static bool SameColor(Color a, Color b);
    // Both components approximately equal by the runtime's rule.
    static bool SameVector(Vector2 a, Vector2 b);
    // Whether a generation with these settings gives what one with the other gave; the last flag is not compared.
    bool SameAs(const TextSettings& other) const;
};

// Lays text out through a native text generator; the handle is set by the native side. It keeps the text and
// settings of its last generation, and three lists it owns for its whole life, filled on demand.
struct TextGenerator : ravlex::Object {
    void* m_Ptr = nullptr;
    ravlex::String* lastText = nullptr;
    TextSettings lastSettings;
    bool hasGenerated = false;
    bool lastResult = false;
    ravlex::List<UIVertex>* vertexList = nullptr;
    ravlex::List<UICharInfo>* characterList = nullptr;
    ravlex::List<UILineInfo>* lineList = nullptr;
    bool verticesFetched = false;
    bool charactersFetched = false;
    bool linesFetched = false;

    // Room for 50 characters.
    TextGenerator();
    // Room for capacity characters: (capacity + 1) x 4 vertices, capacity + 1 characters and 20 lines.
    explicit TextGenerator(int32_t capacity);
    RAVLEX_STAMP_CONSTRUCTOR(TextGenerator, ravlex::Object)

    // Thin wrappers over the native generator.
    void Init();
    void Dispose_cpp();
    bool Populate_Internal_cpp(ravlex::String* text, Font* font, Color color, int32_t fontSize, float scaleFactor,
                               float lineSpacing, int32_t style, bool richText, bool resizeTextForBestFit,
                               int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                               int32_t horizontalOverflow, bool generateOutOfBounds, int32_t anchor,
                               Vector2 extents, Vector2 pivot, bool generateOutOfBoundsContinue);
    bool Populate(ravlex::String* text, const TextSettings& settings);
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_lineCount();
    int32_t get_fontSizeUsedForBestFit();
    void GetVertices(ravlex::List<UIVertex>* vertices);
    void GetCharacters(ravlex::List<UICharInfo>* characters);
    void GetLines(ravlex::List<UILineInfo>* lines);
    ravlex::ArrayOf<UIVertex>* GetVerticesArray();
    ravlex::ArrayOf<UICharInfo>* GetCharactersArray();
    ravlex::ArrayOf<UILineInfo>* GetLinesArray();
};

// An animation event: the native event record, and 1 when script code made it (it then frees the record). One
// the engine hands to a handler is made without its constructor and points at the clip's record only while the
// handler runs; every member raises NullReferenceException "Animation Event is out of scope" without a record.
struct AnimationEvent : ravlex::Object {
    void* m_Ptr = nullptr;
    int32_t m_Source = 0;

    // A new record: time 0, no names, no parameters.
    AnimationEvent();
    RAVLEX_STAMP_CONSTRUCTOR(AnimationEvent, ravlex::Object)
    // Frees the record only when script code made it.
    void Finalize();

    // data and stringParameter are the same value.
    ravlex::String* get_data();
    void set_data(ravlex::String* value);
    ravlex::String* get_stringParameter();
    void set_stringParameter(ravlex::String* value);
    float get_floatParameter();
    void set_floatParameter(float value);
    int32_t get_intParameter();
    void set_intParameter(int32_t value);
    // An engine object by instance ID: 0 (and null when read) for null or a script object of no engine object.
    TavixEngine::Object* get_objectReferenceParameter();
    void set_objectReferenceParameter(TavixEngine::Object* value);
    ravlex::String* get_functionName();
    void set_functionName(ravlex::String* value);
    float get_time();
    void set_time(float value);
    int32_t get_messageOptions();
    void set_messageOptions(int32_t value);
    // The state firing the event while its handler runs; null for events a clip fires without a state.
    ravlex::Object* get_animationState();
};

// Asset bundle operations.
struct AssetBundle;
struct AssetBundleCreateRequest : AsyncOperation {
    // The bundle the engine request made, or null.
    AssetBundle* get_assetBundle();
    void DisableCompatibilityChecks();
};
struct AssetBundleRequest : AsyncOperation {
    Object* m_AssetBundle = nullptr;
    ravlex::String* m_Path = nullptr;
    ravlex::SystemType* m_Type = nullptr;

    // The stored bundle's Load of the stored path and type; a null bundle raises NullReferenceException.
    TavixEngine::Object* GetAsset();
    TavixEngine::Object* get_asset() { return GetAsset(); }
};

namespace SocialPlatforms::GameCenter {

// Records the native side fills for the social platform, in the order and widths both sides use.
struct GcUserProfileData {
    ravlex::String* userName = nullptr;
    ravlex::String* userID = nullptr;
    int32_t isFriend = 0;
    Texture* image = nullptr;
};
struct GcAchievementData {
    ravlex::String* m_Identifier = nullptr;
    double m_PercentCompleted = 0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0;
};
struct GcAchievementDescriptionData {
    ravlex::String* m_Identifier = nullptr;
    ravlex::String* m_Title = nullptr;
    Texture* m_Image = nullptr;
    ravlex::String* m_AchievedDescription = nullptr;
    ravlex::String* m_UnachievedDescription = nullptr;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;
};
struct GcScoreData {
    ravlex::String* m_Category = nullptr;
    int32_t m_ValueLow = 0;
    int32_t m_ValueHigh = 0;
    int32_t m_Date = 0;
    ravlex::String* m_FormattedValue = nullptr;
    ravlex::String* m_PlayerID = nullptr;
    int32_t m_Rank = 0;
};

} // namespace SocialPlatforms::GameCenter

static_assert(sizeof(Resolution) == 12 && sizeof(Particle) == 60);
static_assert(sizeof(UIVertex) == 60 && sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8);

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Resolution)
RAVLEX_DECLARE_CLASS(TavixEngine::Particle)
RAVLEX_DECLARE_CLASS(TavixEngine::CacheIndex)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimatorStateInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimatorTransitionInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::SkeletonBone)
RAVLEX_DECLARE_CLASS(TavixEngine::HumanBone)
RAVLEX_DECLARE_CLASS(TavixEngine::CharacterInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::UIVertex)
RAVLEX_DECLARE_CLASS(TavixEngine::UICharInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::UILineInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::Event)
RAVLEX_DECLARE_CLASS(TavixEngine::TextSettings)
RAVLEX_DECLARE_CLASS(TavixEngine::TextGenerator)
RAVLEX_DECLARE_CLASS(TavixEngine::AnimationEvent)
RAVLEX_DECLARE_CLASS(TavixEngine::AssetBundleCreateRequest)
RAVLEX_DECLARE_CLASS(TavixEngine::AssetBundleRequest)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GcUserProfileData)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GcAchievementData)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData)
RAVLEX_DECLARE_CLASS(TavixEngine::SocialPlatforms::GameCenter::GcScoreData)
