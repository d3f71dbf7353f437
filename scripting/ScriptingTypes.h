// ScriptingTypes: the runtime handles the engine passes around, and the method entry of every lookup.
#pragma once

#include <cstdint>

namespace ravlex {
struct Domain;
struct Assembly;
struct Image;
struct Class;
struct Method;
struct Field;
struct Type;
struct Object;
struct String;
struct Array;
struct Exception;
struct Thread;
struct LivenessState;
} // namespace ravlex

// Owned by the runtime; the engine never frees them.
using ScriptingDomainPtr = ravlex::Domain*;
using ScriptingAssemblyPtr = ravlex::Assembly*;
using ScriptingImagePtr = ravlex::Image*;
using ScriptingClassPtr = ravlex::Class*;
using ScriptingMethodPtr = const ravlex::Method*;
using ScriptingFieldPtr = const ravlex::Field*;
using ScriptingTypePtr = const ravlex::Type*;
using ScriptingObjectPtr = ravlex::Object*;
using ScriptingStringPtr = ravlex::String*;
using ScriptingArrayPtr = ravlex::Array*;
using ScriptingExceptionPtr = ravlex::Exception*;
using ScriptingThreadPtr = ravlex::Thread*;
using ScriptingLivenessState = ravlex::LivenessState;
using ScriptingGCHandle = uint32_t; // 0 = none

// A runtime method and a flag byte the engine carries but never uses; lookups give flag 0.
struct ScriptingMethod
{
    ScriptingMethodPtr method = nullptr;
    uint8_t flag = 0;

    bool IsEmpty() const { return method == nullptr; }
};

// What every failed lookup answers: no method, flag 0.
extern const ScriptingMethod kEmptyScriptingMethod;
