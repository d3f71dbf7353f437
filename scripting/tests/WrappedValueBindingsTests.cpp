// The wrapped engine values: each script wrapper makes its native value in its constructor and frees it in its
// finalizer, which the player runs every frame; dropped wrappers give every native value back.
#include "scripting/WrappedValueBindings.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "scripting/script/WrappedValues.h"

#include "core/AnimationCurve.h"
#include "core/GUIStyle.h"
#include "core/Gradient.h"

#include "kits/ravlex/Array.h"

#include <gtest/gtest.h>

namespace {

class WrappedValueBindingsTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        LoadMonoManager();
    }

    // Collections and finalizer runs as the frame loop makes them, until the count is back at the start (a
    // conservative collector may keep a wrapper a stale word still points at for a pass or two).
    static void CollectUntil(int32_t (*count)(), int32_t start)
    {
        for (int pass = 0; pass < 10 && count() != start; ++pass)
        {
            ScriptingGCCollect();
            ScriptingRunPendingFinalizers();
        }
    }
};

// Made in a frame of its own, so no register or stack slot of the test still holds one.
__attribute__((noinline)) void DropGradients(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        ravlex::New<TavixEngine::Gradient>();
}

TEST_F(WrappedValueBindingsTest, TenThousandDroppedGradientsGiveTheirNativeGradientsBack)
{
    CollectUntil(&GetScriptOwnedGradientCount, 0);
    const int32_t start = GetScriptOwnedGradientCount();
    DropGradients(10000);
    EXPECT_GE(GetScriptOwnedGradientCount(), start + 1);
    CollectUntil(&GetScriptOwnedGradientCount, start);
    // The collector is conservative: a stale word the instrumented builds leave in a slot may keep the last wrapper
    // made. All but that one come back, and a second batch adds none to it, so nothing is kept per batch.
    EXPECT_LE(GetScriptOwnedGradientCount(), start + 1);
    DropGradients(10000);
    CollectUntil(&GetScriptOwnedGradientCount, start);
    EXPECT_LE(GetScriptOwnedGradientCount(), start + 1);
}

TEST_F(WrappedValueBindingsTest, EachWrapperMakesItsDefaultValueAndItsFinalizerFreesItOnce)
{
    auto* gradient = ravlex::New<TavixEngine::Gradient>();
    auto* native = static_cast<Gradient*>(gradient->m_Ptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->m_NumColorKeys, 2);
    EXPECT_EQ(native->m_NumAlphaKeys, 2);
    EXPECT_EQ(native->m_ColorTimes[1], 65535);
    EXPECT_EQ(native->m_AlphaTimes[1], 65535);

    auto* offset = ravlex::New<TavixEngine::RectOffset>();
    const RectOffset* rect = static_cast<const RectOffset*>(offset->m_Ptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->m_Left + rect->m_Right + rect->m_Top + rect->m_Bottom, 0);

    auto* style = ravlex::New<TavixEngine::GUIStyle>();
    ASSERT_NE(style->m_Ptr, nullptr);

    // The finalizer frees the value and clears the pointer, so a second run frees nothing.
    const int32_t gradients = GetScriptOwnedGradientCount();
    gradient->Finalize();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    EXPECT_EQ(GetScriptOwnedGradientCount(), gradients - 1);
    gradient->Finalize();
    EXPECT_EQ(GetScriptOwnedGradientCount(), gradients - 1);

    const int32_t styles = GetScriptOwnedGUIStyleCount();
    style->Finalize();
    EXPECT_EQ(GetScriptOwnedGUIStyleCount(), styles - 1);
    const int32_t offsets = GetScriptOwnedRectOffsetCount();
    offset->Finalize();
    EXPECT_EQ(GetScriptOwnedRectOffsetCount(), offsets - 1);
}

TEST_F(WrappedValueBindingsTest, AnOffsetOfAStyleLeavesTheRecordToTheStyle)
{
    auto* style = ravlex::New<TavixEngine::GUIStyle>();
    auto* offset = ravlex::New<TavixEngine::RectOffset>();
    offset->m_SourceStyle = style;
    const int32_t offsets = GetScriptOwnedRectOffsetCount();
    offset->Finalize();
    EXPECT_NE(offset->m_Ptr, nullptr);
    EXPECT_EQ(GetScriptOwnedRectOffsetCount(), offsets);

    // Once it names no style it owns the record again, and its finalizer frees it.
    offset->m_SourceStyle = nullptr;
    offset->Finalize();
    EXPECT_EQ(offset->m_Ptr, nullptr);
    EXPECT_EQ(GetScriptOwnedRectOffsetCount(), offsets - 1);
    style->Finalize();
}

TEST_F(WrappedValueBindingsTest, CurveFromKeysIsSortedByTimeAndWraps)
{
    auto* keys = ravlex::NewArray<TavixEngine::Keyframe>(3);
    keys->Elements()[0] = {2.0f, 20.0f, 0.0f, 0.0f};
    keys->Elements()[1] = {0.0f, 0.0f, 1.0f, -1.0f};
    keys->Elements()[2] = {1.0f, 10.0f, 0.5f, 0.25f};
    auto* wrapper = ravlex::New<TavixEngine::AnimationCurve>(keys);
    const AnimationCurve* curve = static_cast<const AnimationCurve*>(wrapper->m_Ptr);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetKeyCount(), 3);
    EXPECT_EQ(curve->GetKey(0).time, 0.0f);
    EXPECT_EQ(curve->GetKey(0).outSlope, -1.0f);
    EXPECT_EQ(curve->GetKey(1).value, 10.0f);
    EXPECT_EQ(curve->GetKey(2).time, 2.0f);
    EXPECT_EQ(curve->m_PreInfinity, 2);
    EXPECT_EQ(curve->m_PostInfinity, 2);

    auto* empty = ravlex::New<TavixEngine::AnimationCurve>();
    EXPECT_EQ(static_cast<const AnimationCurve*>(empty->m_Ptr)->GetKeyCount(), 0);
    const int32_t curves = GetScriptOwnedAnimationCurveCount();
    wrapper->Finalize();
    empty->Finalize();
    EXPECT_EQ(GetScriptOwnedAnimationCurveCount(), curves - 2);
}

} // namespace
