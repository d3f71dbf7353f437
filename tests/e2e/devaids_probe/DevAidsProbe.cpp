// DevAidsProbe: the developer aids level's steps, each logged as a "DevAids: " line the e2e test reads.
#include "tests/e2e/devaids_probe/DevAidsProbe.h"

#include "game/services/AnimatedRendererToggle.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/SampleProfiler.h"
#include "game/services/SimpleCharacterMover.h"
#include "game/services/SlicedBarWidth.h"
#include "game/services/WebPoster.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

ravlex::String* ProbeText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

void DevAidsProbe::Update()
{
    ++frameNumber;
    if (frameNumber == 1)
    {
        m_Bar->SetFraction(m_Fraction);
        m_Toggle->Play();
        m_Poster->Post(m_Path, m_Body);
        m_Poster->Post(ProbeText("record/large"), ravlex::StringNew(std::string(m_LargeBodyBytes, 'x').c_str()));
        const char16_t lone[] = {u'e', u'n', u'd', 0xD800};
        m_Poster->Post(ProbeText("record/lone"), ravlex::StringNewUtf16(lone, 4));
        // The host only: the key is a credential and never shown.
        TavixEngine::Debug::Log(ravlex::StringConcat(ProbeText("DevAids: posted 3 to "), m_Poster->host));
    }
}

void DevAidsProbe::LateUpdate()
{
    // The section twice a frame, after every Update: a report counts the sections of the frames before its own. On
    // virtual time no real time passes inside it.
    for (int i = 0; i < 2; ++i)
    {
        game::SampleProfiler::BeginSample(m_Section);
        game::SampleProfiler::EndSample(m_Section);
    }
    // After every Update, so the sampler and the mover have seen this frame too.
    if (frameNumber == m_LogFrame)
    {
        TavixEngine::Debug::Log(ravlex::StringConcat({ProbeText("DevAids: sampler "),
                                                      ravlex::SingleToString(m_Sampler->GetAverage()),
                                                      ProbeText(" "),
                                                      ravlex::SingleToString(m_Sampler->GetMinimum()),
                                                      ProbeText(" "),
                                                      ravlex::Int32ToString(m_Sampler->samples->Count())}));
        auto* moved = game::AsClass<TavixEngine::Transform>(m_Mover->GetTransform());
        const TavixEngine::Vector3 at = moved->GetPosition();
        TavixEngine::Debug::Log(ravlex::StringConcat({ProbeText("DevAids: mover "), ravlex::SingleToString(at.x),
                                                      ProbeText(" "), ravlex::SingleToString(at.y),
                                                      ProbeText(" "), ravlex::SingleToString(at.z)}));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::DevAidsProbe, "Assembly-CSharp.dll", "E2E", "DevAidsProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Poster, m_Bar, m_Fraction, m_Toggle, m_Sampler, m_Mover, m_Section, m_Path, m_Body,
                  m_LargeBodyBytes, m_LogFrame);
    RAVLEX_FIELD(frameNumber, ravlex::FieldAttributes::Private);
}
