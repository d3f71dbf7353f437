// RandomProbe: each draw goes to the log through Debug.Log, so the test reads the sequences from the player's output.
#include "tests/e2e/scripts/RandomProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Random.h"

#include "kits/ravlex/Guid.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace e2e_scripts {

namespace {

// Draws from three separate random sources in a fixed order and logs each result. Awake can seed
// the engine's generator first, so that the draws made in Start follow from a known seed. The
// order and number of the engine draws matter, since each one moves the shared generator on.
void LogRandomProbeLine(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("RandomProbe: " + text).c_str()));
}

} // namespace

void RandomProbe::Awake()
{
    if (m_SeedInAwake)
        TavixEngine::Random::set_seed(m_AwakeSeed);
}

void RandomProbe::Start()
{
    char line[96];
    for (int i = 0; i < 5; ++i) {
        const float value = TavixEngine::Random::get_value();
        uint32_t bits = 0;
        // The float's bytes are copied to show its exact bit pattern beside the decimal text; a
        // value of 0.5 is logged with bits 3f000000.
        std::memcpy(&bits, &value, sizeof(bits));
        std::snprintf(line, sizeof(line), "value %.9g bits %08x", static_cast<double>(value), bits);
        LogRandomProbeLine(line);
    }
    // Upwards, across zero and downwards (the larger end included, the smaller excluded).
    const int32_t ranges[3][2] = {{0, 1000}, {-50, 50}, {10, 3}};
    for (const auto& range : ranges) {
        std::snprintf(line, sizeof(line), "range %d %d %d", range[0], range[1],
                      TavixEngine::Random::RandomRangeInt(range[0], range[1]));
        LogRandomProbeLine(line);
    }
    // A new generator is made on each pass, so these are the first numbers of two generators and
    // not two successive numbers of one.
    for (int i = 0; i < 2; ++i)
        LogRandomProbeLine("system " + std::to_string(ravlex::New<ravlex::Random>()->Next()));
    for (int i = 0; i < 2; ++i)
        LogRandomProbeLine("guid " + ravlex::StringToUtf8(ravlex::Guid::NewGuid().ToString()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::RandomProbe, "Assembly-CSharp.dll", "E2E", "RandomProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_SeedInAwake, m_AwakeSeed);
    b.Method("Awake", &e2e_scripts::RandomProbe::Awake);
    b.Method("Start", &e2e_scripts::RandomProbe::Start);
}
