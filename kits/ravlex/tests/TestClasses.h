// Script classes the runtime's tests declare, as game code would.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

namespace ravlex_test {

// A plain value without the Object base, so Actor and the path array hold its 12 bytes in place
// and not a pointer.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    float SqrMagnitude() const { return x * x + y * y + z * z; }
};

// No name has the value 0, so a zeroed Team matches neither Red nor Blue.
enum class Team : int32_t { Red = 1, Blue = 2 };
// Stored in one byte, unlike Team, so code that reads an enum's value must go by its underlying
// type.
enum class Layer : uint8_t { Ground = 0, Air = 7 };

// Not derived from Object. In Enemy it is a second base at its own offset, so converting between
// the two pointer types must go through a C++ cast that adjusts the address.
struct IHittable {
    virtual ~IHittable() = default;
    virtual int32_t Hit(int32_t damage) = 0;
};
struct SerializeField : ravlex::Attribute {};

// The engine's managed Object shape: instance ID at 16, native pointer at 24.
struct EngineObject : ravlex::Object {
    int32_t m_InstanceID = 0;
    void* m_CachedPtr = nullptr;
};

struct Actor : EngineObject {
    int32_t m_Health = 100;
    ravlex::String* m_Name = nullptr;
    Vector3 m_Position;
    virtual int32_t Describe() { return 1; }
    void Reset() { m_Health = 100; }
    static int32_t Count() { return 7; }
};

struct Enemy : Actor, IHittable {
    Team m_Team = Team::Red;
    Enemy* m_Next = nullptr;
    ravlex::ArrayOf<Vector3>* m_Path = nullptr;
    int32_t Describe() override { return 2; }
    // Answers the health left, not the damage: a hit of 30 on 100 gives 70.
    int32_t Hit(int32_t damage) override { return m_Health -= damage; }
    // Hides Actor's Reset without arguments when called through an Enemy.
    void Reset(int32_t health) { m_Health = health; }
    static int32_t s_Spawned;
};

} // namespace ravlex_test

// These stand at global scope, hence the full names. Each class listed has its matching definition
// in TestClasses.cpp.
RAVLEX_DECLARE_CLASS(ravlex_test::Vector3)
RAVLEX_DECLARE_CLASS(ravlex_test::Team)
RAVLEX_DECLARE_CLASS(ravlex_test::Layer)
RAVLEX_DECLARE_CLASS(ravlex_test::IHittable)
RAVLEX_DECLARE_CLASS(ravlex_test::SerializeField)
RAVLEX_DECLARE_CLASS(ravlex_test::EngineObject)
RAVLEX_DECLARE_CLASS(ravlex_test::Actor)
RAVLEX_DECLARE_CLASS(ravlex_test::Enemy)
