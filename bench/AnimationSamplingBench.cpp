// AnimationSamplingBench: the Animation component's sampling pass over 64 components, each playing a clip of 10
// position, 10 rotation and 10 float curves of 30 keys on its ten children, against a plain loop that evaluates
// the same Hermite segments into the same transform memory; and one curve's EvaluateClamp at sequential and at
// random times against the plain Hermite formula.
#include "bench/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationState.h"
#include "core/AnimationCurve.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ModuleRegistration.h"
#include "object/Transform.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
constexpr int kComponentCount = 64;
constexpr int kChildCount = 10;
constexpr int kKeyCount = 30;
constexpr float kClipLength = 3.0f;
// Curve evaluations in one pass: 64 components x 10 children x 3 curves (position, rotation, one
// scale axis) = 1920. Both sampling benchmarks report their items with this number, so it has to
// follow the number of curves Scene adds per child.
constexpr int64_t kCurvesPerPass = int64_t(kComponentCount) * kChildCount * 3;

// Keys at even spacing with values and slopes that differ key to key, so that no segment is trivial.
template <class T, class Make>
AnimationCurveTpl<T> MakeCurve(int seed, Make make)
{
    AnimationCurveTpl<T> curve;
    for (int k = 0; k < kKeyCount; ++k)
    {
        // Dividing by kKeyCount - 1 puts the first key at 0 and the last at kClipLength; with 30
        // keys over 3 s the spacing is 3 / 29, about 0.103 s. Keys go in by rising time, the order
        // PlainHermite's binary search relies on.
        const float time = kClipLength * static_cast<float>(k) / (kKeyCount - 1);
        curve.AddKey(KeyframeTpl<T>(time, make(seed + k), make(seed + 2 * k + 1), make(seed + 3 * k + 2)));
    }
    return curve;
}

// Repeatable values without a random generator: (n * 37) % 11 steps through 0 to 10 in a scattered
// order and repeats every 11, so neighbouring n always differ. The result lies between 0.5 and
// about 0.727; n = 1 gives 37 % 11 = 4 and so about 0.591. n must not be negative, or the
// remainder would be too.
float Wave(int n)
{
    return 0.5f + 0.25f * static_cast<float>((n * 37) % 11) / 11.0f;
}

Vector3f Vec(int n)
{
    return {Wave(n), Wave(n + 3), Wave(n + 7)};
}

Quaternionf Quat(int n)
{
    // Not of unit length: x, y and z lie between 0 and about 0.227 beside w = 1. The plain loop
    // therefore normalizes after interpolating.
    return {Wave(n) - 0.5f, Wave(n + 1) - 0.5f, Wave(n + 2) - 0.5f, 1.0f};
}

// The cubic Hermite value of the keys at t, held at the first and last key.
template <class T>
T PlainHermite(const std::vector<KeyframeTpl<T>>& keys, float t)
{
    // There must be at least one key. These two early returns also guard the search below: past
    // them t lies strictly between the first and last key time, so upper_bound finds neither
    // begin() nor end() and both neighbours exist.
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const KeyframeTpl<T>& key) { return time < key.time; });
    const KeyframeTpl<T>& b = *right;
    const KeyframeTpl<T>& a = *(right - 1);
    // Never zero here, even with duplicate key times, because the search gives a.time <= t <
    // b.time.
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Slopes are per second while s runs from 0 to 1 across the segment, hence the factor dt on
    // both slope terms. Halfway, at s = 0.5, the weights are 0.5 for each value, 0.125 * dt for
    // a.outSlope and -0.125 * dt for b.inSlope.
    return a.value * (2 * s3 - 3 * s2 + 1) + a.outSlope * ((s3 - 2 * s2 + s) * dt) + b.value * (3 * s2 - 2 * s3) +
           b.inSlope * ((s3 - s2) * dt);
}

// The objects both sampling benchmarks work on. Entry c of clips and of animations belongs to
// component c, and its child i is children[c * kChildCount + i]; curve i of each kind in the clip
// drives that same child. The plain loop depends on this order, as it looks up no paths.
struct Scene
{
    std::vector<AnimationClip*> clips;
    std::vector<Animation*> animations;
    std::vector<Transform*> children;   // kChildCount per component, in component order

    Scene()
    {
        StartRenderClassesWithMaterials([] { SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule); });
        for (int c = 0; c < kComponentCount; ++c)
        {
            GameObject* root = CreateGameObjectWithComponents("Root", {"Transform"});
            auto* clip = static_cast<AnimationClip*>(
                Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
            clip->SetName("Move");
            clip->SetAnimationType(AnimationClip::kLegacyType);
            clip->SetWrapMode(kWrapLoop);
            for (int i = 0; i < kChildCount; ++i)
            {
                const std::string name = "Child" + std::to_string(i);
                GameObject* child = CreateGameObjectWithComponents(name, {"Transform"});
                child->FindTransform()->SetParent(root->FindTransform(), kSetParentKeepLocalValues);
                children.push_back(child->FindTransform());
                // Shifts the key pattern per component and child, so that curves do not all hold
                // the same keys: component 2, child 3 starts at 221.
                const int seed = c * 100 + i * 7;
                Vector3Curve position;
                // The path is the child's name below the root. Names repeat from root to root, but
                // each clip is given only to the Animation on its own root.
                position.path = name;
                position.curve = MakeCurve<Vector3f>(seed, Vec);
                clip->GetPositionCurves().push_back(position);
                QuaternionCurve rotation;
                rotation.path = name;
                rotation.curve = MakeCurve<Quaternionf>(seed + 1, Quat);
                clip->GetRotationCurves().push_back(rotation);
                FloatCurve scale;
                scale.path = name;
                scale.classID = ClassIDs::Transform;
                scale.attribute = "m_LocalScale.x";
                scale.curve = MakeCurve<float>(seed + 2, Wave);
                clip->GetFloatCurves().push_back(scale);
            }
            // Called once all 30 curves are in the clip and before an Animation receives it.
            clip->OnAfterLoad(0);
            clips.push_back(clip);
            auto* animation = static_cast<Animation*>(AddComponent(*root, ClassIDs::Animation, nullptr, nullptr));
            animation->SetClips({PPtr<AnimationClip>(clip)});
            animation->SetPlayAutomatically(false);
            // The state fetched by index on the next line must exist first. It is then enabled at
            // full weight by hand, as automatic play is off.
            animation->EnsureStates();
            AnimationState* state = animation->GetStateAt(0);
            state->SetEnabled(true);
            state->SetWeight(1.0f, false);
            animations.push_back(animation);
        }
    }
    ~Scene() { StopRenderClassesWithMaterials(); }
};

// Built on the first call and shared from then on. Both benchmarks call it ahead of their timed
// loop, so the set-up is not measured.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

float PassTime(int64_t pass)
{
    // Moves forward 0.0137 s per pass, roughly seven passes to a key segment, and starts over
    // after 200. The largest time is 199 * 0.0137 = 2.73 s, below the clip length, so neither
    // looping nor the hold at the last key comes into play.
    return 0.0137f * static_cast<float>(pass % 200);
}

void SamplingPass(benchmark::State& state)
{
    Scene& scene = GetScene();
    int64_t pass = 0;
    for (auto _ : state)
    {
        const float t = PassTime(pass++);
        for (Animation* animation : scene.animations)
        {
            animation->GetStateAt(0)->SetTime(t);
            animation->SampleStates();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCurvesPerPass);
}

// The same segments, found and evaluated straight from the keys, written into the same transforms.
void PlainSamplingLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    int64_t pass = 0;
    for (auto _ : state)
    {
        const float t = PassTime(pass++);
        for (size_t c = 0; c < scene.clips.size(); ++c)
        {
            AnimationClip& clip = *scene.clips[c];
            for (int i = 0; i < kChildCount; ++i)
            {
                Transform* child = scene.children[c * kChildCount + static_cast<size_t>(i)];
                // Writes go through the getters' references straight into the transform's storage,
                // so the baseline pays for evaluation and the store but for no setter call.
                auto& position = const_cast<Vector3f&>(child->GetLocalPosition());
                auto& rotation = const_cast<Quaternionf&>(child->GetLocalRotation());
                auto& scale = const_cast<Vector3f&>(child->GetLocalScale());
                position = PlainHermite(clip.GetPositionCurves()[static_cast<size_t>(i)].curve.m_Curve, t);
                rotation = Normalize(PlainHermite(clip.GetRotationCurves()[static_cast<size_t>(i)].curve.m_Curve, t));
                // Only x has a curve; y and z of the scale keep their values.
                scale.x = PlainHermite(clip.GetFloatCurves()[static_cast<size_t>(i)].curve.m_Curve, t);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCurvesPerPass);
}

constexpr int kTimesPerRun = 4096;

// Sequential times climb evenly from 0 to just under kClipLength, about 141 in a row per segment.
// Random ones reach 0.1 s beyond either end, so roughly one in sixteen takes the held first or
// last value. The fixed seed gives both evaluators the same list.
std::vector<float> Times(bool random)
{
    std::vector<float> times(kTimesPerRun);
    std::mt19937 generator(12345);
    std::uniform_real_distribution<float> anywhere(-0.1f, kClipLength + 0.1f);
    for (int i = 0; i < kTimesPerRun; ++i)
        times[i] = random ? anywhere(generator) : kClipLength * static_cast<float>(i) / kTimesPerRun;
    return times;
}

void CurveEvaluateClamp(benchmark::State& state, bool random)
{
    // Same seed as in CurvePlainHermite, so both evaluate identical keys. The times are drawn
    // before the loop to keep the generator out of the measurement.
    AnimationCurve curve = MakeCurve<float>(3, Wave);
    const std::vector<float> times = Times(random);
    for (auto _ : state)
        for (float t : times)
            benchmark::DoNotOptimize(curve.EvaluateClamp(t));
    state.SetItemsProcessed(state.iterations() * kTimesPerRun);
}

void CurvePlainHermite(benchmark::State& state, bool random)
{
    const AnimationCurve curve = MakeCurve<float>(3, Wave);
    const std::vector<float> times = Times(random);
    for (auto _ : state)
        for (float t : times)
            benchmark::DoNotOptimize(PlainHermite(curve.m_Curve, t));
    state.SetItemsProcessed(state.iterations() * kTimesPerRun);
}

// Results are looked up by the names set with Name() in the registrations below; renaming one
// there means changing it here as well.
void PrintRows(const bench::SummaryReporter& results)
{
    bench::PrintTimeRatioRow(results, "legacy animation sampling", "64 components x 30 curves / plain Hermite loop",
                             "SamplingPass", "PlainSamplingLoop", "ns/curve");
    bench::PrintTimeRatioRow(results, "animation curve", "EvaluateClamp sequential / plain Hermite",
                             "EvaluateClampSequential", "PlainHermiteSequential", "ns/evaluation");
    bench::PrintTimeRatioRow(results, "animation curve", "EvaluateClamp random / plain Hermite",
                             "EvaluateClampRandom", "PlainHermiteRandom", "ns/evaluation");
}
} // namespace

BENCHMARK(SamplingPass)->Name("SamplingPass");
BENCHMARK(PlainSamplingLoop)->Name("PlainSamplingLoop");
// The last argument is passed on as the benchmark's random flag, and Name() replaces the name the
// macro would build from the function and case.
BENCHMARK_CAPTURE(CurveEvaluateClamp, sequential, false)->Name("EvaluateClampSequential");
BENCHMARK_CAPTURE(CurveEvaluateClamp, random, true)->Name("EvaluateClampRandom");
BENCHMARK_CAPTURE(CurvePlainHermite, sequential, false)->Name("PlainHermiteSequential");
BENCHMARK_CAPTURE(CurvePlainHermite, random, true)->Name("PlainHermiteRandom");

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, &PrintRows);
}
