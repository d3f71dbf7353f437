// ScriptingInvocation: the call objects through which native code calls script methods; a thrown
// script exception is captured, remembered and by default logged, never let into native frames.
#pragma once

#include "scripting/ScriptingTypes.h"

constexpr int kScriptingMaxArguments = 10;

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(const ScriptingMethod& method);
    // The class is looked up quietly across the assemblies, then the method (any parameter count).
    ScriptingInvocationNoArgs(const char* assemblyFileName, const char* nameSpace, const char* className,
                              const char* methodName);
    ScriptingInvocationNoArgs(ScriptingClassPtr klass, const char* methodName);
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual ScriptingObjectPtr InvokeReportingException(ScriptingExceptionPtr* outException);
    virtual bool ArgumentsMatch();
    ScriptingObjectPtr Invoke();

    ScriptingMethod method = kEmptyScriptingMethod;
    ScriptingObjectPtr target = nullptr;   // null for a static method
    int32_t contextInstanceID = 0;         // the engine object on whose behalf the call runs
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr; // of the last call; null when it returned normally

protected:
    ScriptingObjectPtr InvokeWithArguments(void** arguments, ScriptingExceptionPtr* outException);
};

// Up to 10 arguments: immediate ones in 4-byte value slots (passed by address), references as they are.
class ScriptingArgumentList
{
public:
    ScriptingArgumentList() { Clear(); }

    void Clear();
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddValuePointer(void* value);
    void AddArray(ScriptingArrayPtr array);

    uint32_t values[kScriptingMaxArguments];
    void* argumentPointers[kScriptingMaxArguments];
    int32_t count;

private:
    bool HasRoom();
    void AddImmediate(const void* value); // 4 bytes into the next value slot, passed by address
};

class ScriptingInvocation : public ScriptingInvocationNoArgs, public ScriptingArgumentList
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const ScriptingMethod& method) { Construct(method); }
    ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className,
                        const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    void Construct(const ScriptingMethod& scriptingMethod);

    ScriptingObjectPtr InvokeReportingException(ScriptingExceptionPtr* outException) override;
    bool ArgumentsMatch() override;
    ScriptingObjectPtr InvokeCore(ScriptingExceptionPtr* outException);
    ScriptingObjectPtr Invoke();
    ScriptingObjectPtr InvokeIfArgumentsMatch();
    bool InvokeReturningBool();
    bool InvokeReturningBool(ScriptingExceptionPtr* outException);
    // Drops the arguments the method does not take (never adds any).
    void AdjustArgumentCount();
};
