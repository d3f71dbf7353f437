// Tests of TavixEngine.Gizmos through its script-side members and the engine's bindings file: the player has no
// scene view, so every call reaches the engine, changes nothing and logs nothing.
#include "scripting/ScriptBindings.h"
#include "scripting/script/Gizmos.h"
#include "scripting/script/GizmosBindings.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

namespace {

using GizmosBindingsTest = ScriptManagerTest;

TEST_F(GizmosBindingsTest, EveryCallReachesTheEngineAndDoesNothing)
{
    RegisterAllInternalCalls();
    // The five names resolve to the engine's functions of the table's types.
#define TAVIX_TEST_RESOLVES(id, signature, type)                                                                   \
    EXPECT_NE(ravlex::ScriptRuntimeResolveInternalCall(signature, ravlex::InternalCallTypeTag<type>()), nullptr) \
        << signature;
    TAVIX_GIZMOS_CALLS(TAVIX_TEST_RESOLVES)
#undef TAVIX_TEST_RESOLVES

    TavixEngine::Vector3 from{1, 2, 3}, to{-4, 5, -6};
    TavixEngine::Color color{0.25f, 0.5f, 0.75f, 1};
    TavixEngine::Matrix4x4 matrix{};
    LogCapture capture;
    TavixEngine::Gizmos::DrawLine(from, to);
    TavixEngine::Gizmos::DrawWireCube(from, to);
    TavixEngine::Gizmos::DrawCube(from, to);
    TavixEngine::Gizmos::SetColor(color);
    TavixEngine::Gizmos::SetMatrix(matrix);
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
