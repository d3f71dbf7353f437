// Tests of GLCallTracer: every call through the tables is recorded, and the tables come back intact.
#include "kits/eagl/GLCallTracer.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/eagl/tests/EAGLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace eagl
{
namespace
{

using GLCallTracerTest = test::CurrentContextTest;

TEST_F(GLCallTracerTest, RecordsEachCallWithItsArgumentsAndStillMakesIt)
{
    // Created after SetUp has made the context, so no setup calls come before the expected ones.
    GLCallTracer tracer;
    gl2.Enable(GL_BLEND);
    // The repeat changes no GL state but must still be listed and counted.
    gl2.Enable(GL_BLEND);
    gl2.ClearColor(0.25f, 0.5f, 1.0f, 0.0f);
    gl2.GetAttribLocation(0, "a_Position");
    gl3.BindVertexArray(0);
    // Shows that the call is really made and its result handed back, not just recorded.
    const GLboolean blendOn = gl2.IsEnabled(GL_BLEND);
    gl2.GetError(); // the attribute query on program 0 raised one

    EXPECT_EQ(blendOn, GL_TRUE);
    // Enums appear as decimal numbers (GL_BLEND is 3042), floats without trailing zeros and
    // strings in quotes.
    const std::vector<std::string> expected = {
        "glEnable(3042)",
        "glEnable(3042)",
        "glClearColor(0.25, 0.5, 1, 0)",
        "glGetAttribLocation(0, \"a_Position\")",
        "glBindVertexArray(0)",
        "glIsEnabled(3042)",
        "glGetError()",
    };
    EXPECT_EQ(tracer.CallTexts(), expected);
    EXPECT_EQ(tracer.CallCount(), 7u);
    EXPECT_EQ(tracer.CallCount("glEnable"), 2u);
    EXPECT_EQ(tracer.CallCount("glDisable"), 0u);
    ASSERT_EQ(tracer.Calls().size(), 7u);
    EXPECT_STREQ(tracer.Calls()[2].name, "glClearColor");
    EXPECT_EQ(tracer.Calls()[2].arguments, "0.25, 0.5, 1, 0");

    // Empties the record only; the tracer goes on recording.
    tracer.Clear();
    EXPECT_EQ(tracer.CallCount(), 0u);
    gl2.Disable(GL_BLEND);
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glDisable(3042)"});
}

TEST_F(GLCallTracerTest, PutsTheLibraryEntriesBackWhenItEnds)
{
    {
        GLCallTracer tracer;
        // The tables hold function pointers. While a tracer lives they point to its recording
        // versions, so they differ from the library's.
        EXPECT_NE(gl2.Enable, &::glEnable);
        EXPECT_NE(gl3.BindVertexArray, &::glBindVertexArray);
    }
    // The inner scope has ended the tracer. Entries that no test line called must be back as well.
    EXPECT_EQ(gl2.Enable, &::glEnable);
    EXPECT_EQ(gl2.ReadPixels, &::glReadPixels);
    EXPECT_EQ(gl3.BindVertexArray, &::glBindVertexArray);
    EXPECT_EQ(gl3.GetStringi, &::glGetStringi);

    GLCallTracer later; // a second tracer after the first works alike
    gl2.Flush();
    EXPECT_EQ(later.CallTexts(), std::vector<std::string>{"glFlush()"});
}

TEST_F(GLCallTracerTest, SeesTheKitsOwnCallsAndOtherThreads)
{
    EAGLDrawable drawable;
    drawable.widthPoints = 4.0f;
    drawable.heightPoints = 4.0f;
    // Done before the tracer starts, so the one glGenFramebuffers counted below is the present's
    // own.
    test::MakeShellFramebuffer(*context, drawable);

    GLCallTracer tracer;
    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(tracer.CallCount("glReadPixels"), 1u);
    EXPECT_EQ(tracer.CallCount("glGenFramebuffers"), 1u);
    // The framebuffer that the present makes for itself is deleted again within the same call.
    EXPECT_EQ(tracer.CallCount("glDeleteFramebuffers"), 1u);

    tracer.Clear();
    // A context can be current on one thread at a time, so it is released for the other thread.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    std::thread(
        [&]
        {
            EAGLContext::SetCurrentContext(context);
            gl2.Finish();
            EAGLContext::SetCurrentContext(nullptr);
        })
        .join();
    // Read only after the join. Changing the current context adds no entry, so glFinish stands
    // alone.
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glFinish()"});
}

TEST_F(GLCallTracerTest, FormatsPointersInHex)
{
    GLCallTracer tracer;
    // With no buffer bound the 16 is just an address, printed as 0x10, and GL stores it without
    // reading it.
    gl2.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(16));
    // A count of 0 draws nothing, so neither pointer is followed; the null one prints as 0x0.
    gl2.DrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
    gl2.GetError();
    const std::vector<std::string> expected = {"glVertexAttribPointer(0, 2, 5126, 0, 8, 0x10)",
                                               "glDrawElements(4, 0, 5123, 0x0)", "glGetError()"};
    EXPECT_EQ(tracer.CallTexts(), expected);
}

} // namespace
} // namespace eagl
