// ShellFixture: a fresh stand-in device per shell test and a recorder of the engine calls the shell makes.
#include "shell/tests/ShellFixture.h"

#include "core/FormatString.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace
{
std::mutex s_AccelerationMutex;
std::vector<std::string> s_Accelerations;

void RecordVector(const char* name, float x, float y, float z)
{
    RecordedEngineCalls().calls.push_back(FormatString("%s %g %g %g", name, x, y, z));
}
}

std::vector<std::string> RecordedAccelerations()
{
    std::lock_guard<std::mutex> lock(s_AccelerationMutex);
    return s_Accelerations;
}

bool WaitForAccelerations(size_t count)
{
    for (int i = 0; i < 500; ++i)
    {
        if (RecordedAccelerations().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

EngineCallRecord& RecordedEngineCalls()
{
    static EngineCallRecord record;
    return record;
}

void InstallRecordingEngineCalls()
{
    {
        std::lock_guard<std::mutex> lock(s_AccelerationMutex);
        s_Accelerations.clear();
    }
    EngineCalls calls;
    calls.getTargetResolutionSetting = [] { return RecordedEngineCalls().targetResolution; };
    calls.getAccelerometerFrequency = [] { return RecordedEngineCalls().accelerometerFrequency; };
    calls.queueAcceleration = [](float x, float y, float z, double timestamp) {
        std::lock_guard<std::mutex> lock(s_AccelerationMutex);
        s_Accelerations.push_back(FormatString("QueueAcceleration %g %g %g %g", x, y, z, timestamp));
    };
    calls.setGyroRotationRate = [](float x, float y, float z) { RecordVector("SetGyroRotationRate", x, y, z); };
    calls.setGyroRotationRateUnbiased = [](float x, float y, float z) { RecordVector("SetGyroRotationRateUnbiased", x, y, z); };
    calls.setGyroGravity = [](float x, float y, float z) { RecordVector("SetGyroGravity", x, y, z); };
    calls.setGyroUserAcceleration = [](float x, float y, float z) { RecordVector("SetGyroUserAcceleration", x, y, z); };
    calls.setGyroAttitude = [](float x, float y, float z, float w) {
        RecordedEngineCalls().calls.push_back(FormatString("SetGyroAttitude %.6g %.6g %.6g %.6g", x, y, z, w));
    };
    calls.setJoystickAxisValue = [](int32_t row, int32_t axis, float value) {
        RecordedEngineCalls().calls.push_back(FormatString("SetJoystickAxisValue %d %d %g", row, axis, value));
    };
    calls.setJoystickButtonState = [](int32_t keyCode, bool pressed) { RecordedEngineCalls().buttons[keyCode] = pressed; };
    calls.keyCodeForName = [](const char* name) {
        std::map<std::string, int32_t>& codes = RecordedEngineCalls().keyCodes;
        const auto found = codes.find(name);
        if (found != codes.end())
            return found->second;
        // Every joystick name gets a code of its own on first sight, as the input manager's table has them all.
        const int32_t code = 330 + static_cast<int32_t>(codes.size());
        codes.emplace(name, code);
        return code;
    };
    calls.storeLocationData = [](double timestamp, float latitude, float longitude, float altitude, float horizontal,
                                 float vertical) {
        RecordedEngineCalls().calls.push_back(
            FormatString("StoreLocationData %.1f %g %g %g %g %g", timestamp, latitude, longitude, altitude, horizontal, vertical));
    };
    calls.storeHeadingData = [](float magnetic, float trueHeading, float x, float y, float z, double timestamp) {
        RecordedEngineCalls().calls.push_back(
            FormatString("StoreHeadingData %g %g %g %g %g %.1f", magnetic, trueHeading, x, y, z, timestamp));
    };
    calls.setLocationStatus = [](int32_t status) {
        RecordedEngineCalls().calls.push_back(FormatString("SetLocationStatus %d", status));
    };
    calls.setHeadingStatus = [](int32_t status) {
        RecordedEngineCalls().calls.push_back(FormatString("SetHeadingStatus %d", status));
    };
    calls.setViewTouchProcessing = [](ioskit::View* view, int32_t mode) {
        RecordedEngineCalls().touchModes.emplace_back(view, mode);
    };
    SetEngineCalls(calls);

    AppControllerFacts facts;
    facts.rootView = [] { return RecordedEngineCalls().rootView; };
    facts.contentOrientation = [] { return RecordedEngineCalls().contentOrientation; };
    SetAppControllerFacts(facts);
}
