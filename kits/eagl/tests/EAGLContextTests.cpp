// Tests of EAGLContext: headless contexts, share groups, drawable storage and present.
#include "kits/eagl/EAGLContext.h"

#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/EGLConnection.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/eagl/tests/EAGLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace eagl
{
namespace
{

using Pixel = std::array<uint8_t, 4>;

// The name only labels failures through SCOPED_TRACE; the api value is what reaches Create.
struct ApiCase
{
    const char* name;
    EAGLRenderingAPI api;
};
constexpr ApiCase kApiCases[] = {{"API 2", kEAGLRenderingAPIOpenGLES2}, {"API 3", kEAGLRenderingAPIOpenGLES3}};

class EAGLContextTest : public ::testing::Test
{
protected:
    // Runs even when a fatal assertion has left the test early, so a context never stays current
    // into the next test. Being current keeps a context alive, so this can also be what frees it.
    void TearDown() override { EAGLContext::SetCurrentContext(nullptr); }
};

TEST_F(EAGLContextTest, OpensHeadlessOnTheSurfacelessPlatform)
{
    const EGLConnection* connection = GetEGLConnection();
    // Fatal because the next lines read through the pointer.
    ASSERT_NE(connection, nullptr);
    EXPECT_STREQ(connection->platformName, "surfaceless");
    EXPECT_TRUE(connection->surfacelessContexts);
}

// Takes one frame through the whole path: 32x24 points at scale 2 become 64x48 pixels of storage,
// two clears colour it, and the present copies it into the drawable's frame image.
TEST_F(EAGLContextTest, ClearsShellFramebufferAndPresentsTheExactColour)
{
    for (const ApiCase& c : kApiCases)
    {
        SCOPED_TRACE(c.name);
        std::shared_ptr<EAGLContext> context = EAGLContext::Create(c.api);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->API(), c.api);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        EXPECT_EQ(EAGLContext::CurrentContext(), context.get());

        EAGLDrawable drawable;
        drawable.widthPoints = 32.0f;
        drawable.heightPoints = 24.0f;
        drawable.contentsScale = 2.0f;
        // Leaves the new renderbuffer and framebuffer bound. The size queries, the clears and the
        // present below all work on those bindings.
        const test::ShellFramebuffer shell = test::MakeShellFramebuffer(*context, drawable);
        ASSERT_TRUE(shell.storageGiven);
        EXPECT_EQ(shell.status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint width = 0;
        GLint height = 0;
        gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);

        // The whole buffer one colour, then the upper half (GL counts rows from the bottom) another.
        gl2.Viewport(0, 0, 64, 48);
        // Each channel is a whole number of 255ths (0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 =
        // 153), so the pixels can be compared exactly, without a tolerance.
        gl2.ClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(test::ReadPixel(5, 5), (Pixel{51, 102, 153, 255}));
        gl2.Enable(GL_SCISSOR_TEST);
        // glClear obeys the scissor box but not the viewport. The box covers GL rows 24 to 47, so
        // the rows below keep the first colour.
        gl2.Scissor(0, 24, 64, 24);
        gl2.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        gl2.Disable(GL_SCISSOR_TEST);
        EXPECT_EQ(gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));

        ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
        const HostFrameImage& frame = drawable.PresentedFrame();
        EXPECT_EQ(drawable.PresentedFrameCount(), 1u);
        // The size checks are fatal so that the pixel loop can't index outside a smaller image.
        ASSERT_EQ(frame.width, 64);
        ASSERT_EQ(frame.height, 48);
        ASSERT_EQ(frame.rgba.size(), 64u * 48u * 4u);
        // The frame image runs top down.
        for (int y = 0; y < 48; ++y)
        {
            // The present turns the rows over: GL row 47 is frame row 0 and GL row 24 is frame row
            // 23, so the red upper half fills frame rows 0 to 23.
            const Pixel expected = y < 24 ? Pixel{255, 0, 0, 255} : Pixel{51, 102, 153, 255};
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(test::FramePixel(frame, x, y), expected) << "at " << x << "," << y;
        }
        // Present leaves the shell's framebuffer bound.
        GLint boundFramebuffer = 0;
        gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
        EXPECT_EQ(static_cast<GLuint>(boundFramebuffer), shell.framebuffer);
    }
}

// One context reads every present through the same memory: drawables of other sizes in turn, a larger one after a
// smaller, each come out whole, the right way up and with nothing of the frame before.
TEST_F(EAGLContextTest, PresentsOfDrawablesOfOtherSizesInTurnAreEachWhole)
{
    // Made once, outside the loop, since the test is about what one context carries over from
    // present to present.
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    struct SizeCase
    {
        int width;
        int height;
    };
    // The order matters: a smaller frame follows a larger one twice, which would show leftover
    // pixels, and 56x42 follows 12x6, which would show memory that had not grown.
    const SizeCase sizes[] = {{40, 30}, {12, 6}, {56, 42}, {12, 6}};
    for (const SizeCase& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        EAGLDrawable drawable;
        drawable.widthPoints = static_cast<float>(size.width);
        drawable.heightPoints = static_cast<float>(size.height);
        drawable.contentsScale = 1.0f;
        const test::ShellFramebuffer shell = test::MakeShellFramebuffer(*context, drawable);
        ASSERT_TRUE(shell.storageGiven);
        // Green everywhere but the lower-left quarter width by third height (GL rows from the bottom), blue.
        const int blueWidth = size.width / 4;
        // Whole-number division: 40x30 gives a 10x10 corner, 12x6 gives 3x2 and 56x42 gives 14x14.
        // A patch in one corner shows a flip in either direction, which a plain colour would hide.
        const int blueHeight = size.height / 3;
        gl2.Viewport(0, 0, size.width, size.height);
        gl2.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        gl2.Enable(GL_SCISSOR_TEST);
        gl2.Scissor(0, 0, blueWidth, blueHeight);
        gl2.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        // The context is kept for the next size. With the scissor test still on, its green clear
        // would reach only this round's corner.
        gl2.Disable(GL_SCISSOR_TEST);

        ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
        const HostFrameImage& frame = drawable.PresentedFrame();
        ASSERT_EQ(frame.width, size.width);
        ASSERT_EQ(frame.height, size.height);
        // Four bytes a pixel with no padding between rows: 12x6 must give exactly 288 bytes, even
        // after a larger frame.
        ASSERT_EQ(frame.rgba.size(), static_cast<size_t>(size.width) * size.height * 4);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                // GL's bottom rows are the frame's last ones: at 12x6 the blue pixels are x 0 to 2
                // in rows 4 and 5.
                const bool blue = x < blueWidth && y >= size.height - blueHeight;
                ASSERT_EQ(test::FramePixel(frame, x, y), blue ? (Pixel{0, 0, 255, 255}) : (Pixel{0, 255, 0, 255}))
                    << "at " << x << "," << y;
            }
        // Nothing else frees these names while the shared context lives. Deleting bound objects
        // also resets their bindings to 0, so the next round starts with nothing bound.
        gl2.DeleteFramebuffers(1, &shell.framebuffer);
        gl2.DeleteRenderbuffers(1, &shell.renderbuffer);
    }
}

// RGB565 stores no alpha, so the 0.25 cleared below is lost and must come out of the present as
// 255.
TEST_F(EAGLContextTest, Rgb565DrawablePresentsOpaque)
{
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    EAGLDrawable drawable;
    drawable.widthPoints = 3.0f;
    drawable.heightPoints = 2.0f;
    drawable.drawableProperties.colorFormat = EAGLColorFormat::RGB565;
    const test::ShellFramebuffer shell = test::MakeShellFramebuffer(*context, drawable);
    ASSERT_TRUE(shell.storageGiven);
    GLint format = 0;
    gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB565);

    // Channels of 0 and 1 survive the trip through 5 and 6 bits unchanged, so the result can still
    // be compared exactly.
    gl2.ClearColor(0.0f, 1.0f, 1.0f, 0.25f);
    gl2.Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(drawable.PresentedFrame().width, 3);
    EXPECT_EQ(drawable.PresentedFrame().height, 2);
    // The last pixel of the 3x2 frame, so the columns and rows before it must have been laid out
    // correctly too.
    EXPECT_EQ(test::FramePixel(drawable.PresentedFrame(), 2, 1), (Pixel{0, 255, 255, 255}));
}

TEST_F(EAGLContextTest, StorageSizeIsPointsTimesScaleTruncatedAsTheViewsSurface)
{
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    struct SizeCase
    {
        float widthPoints, heightPoints, scale;
        GLint expectedWidth, expectedHeight;
    };
    // Fractions are cut off, not rounded: 10.6 gives 10, and 375x667 at 2.5 is 937.5x1667.5, which
    // gives 937x1667. The scale is applied before the cut, otherwise 50 at 1.5 and the like would
    // be the only cases to pass.
    const SizeCase cases[] = {{320, 480, 1, 320, 480},
                              {320, 480, 2, 640, 960},
                              {414, 736, 3, 1242, 2208},
                              {10.4f, 10.6f, 1, 10, 10},
                              {375, 667, 2.5f, 937, 1667},
                              {100, 50, 1.5f, 150, 75}};
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.widthPoints << "x" << c.heightPoints << " @" << c.scale);
        EAGLDrawable drawable;
        drawable.widthPoints = c.widthPoints;
        drawable.heightPoints = c.heightPoints;
        drawable.contentsScale = c.scale;
        GLuint renderbuffer = 0;
        gl2.GenRenderbuffers(1, &renderbuffer);
        // Storage goes to whichever renderbuffer is bound, so the bind must come first. No
        // framebuffer is needed to give or measure it.
        gl2.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable));
        GLint width = 0;
        GLint height = 0;
        gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        // A null drawable detaches the renderbuffer, here before both the name and the drawable go
        // away.
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
        gl2.DeleteRenderbuffers(1, &renderbuffer);
    }
}

TEST_F(EAGLContextTest, RefusesStorageAndPresentWithoutADrawableRenderbuffer)
{
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    EAGLDrawable drawable;
    drawable.widthPoints = 4.0f;
    drawable.heightPoints = 4.0f;

    // Nothing bound.
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable));
    // With binding 0 there is no renderbuffer to look up a drawable for, so the present fails as
    // well.
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER));

    GLuint plain = 0;
    gl2.GenRenderbuffers(1, &plain);
    gl2.BindRenderbuffer(GL_RENDERBUFFER, plain);
    // The storage has the drawable's own size, so the refused present below can only be due to the
    // missing drawable.
    gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 4, 4);
    // A usable renderbuffer is bound by now, so it is the target alone that is refused.
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_FRAMEBUFFER, &drawable));
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "storage of its own, no drawable";

    // Replaces the plain storage with the drawable's. From here a present on GL_RENDERBUFFER has
    // what it needs, which leaves the wrong target as the only reason for the next refusal.
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable));
    EXPECT_FALSE(context->PresentRenderbuffer(GL_FRAMEBUFFER));
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    // Starts at -1 so that a query that writes nothing can't pass for the expected 0.
    GLint width = -1;
    gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "detached";
    // None of the refused presents may have counted as a frame.
    EXPECT_EQ(drawable.PresentedFrameCount(), 0u);
}

TEST_F(EAGLContextTest, DrawableAndContextMayDieInEitherOrder)
{
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    // Held by pointer so that the test decides when it dies, first before the context and then
    // after it.
    auto drawable = std::make_unique<EAGLDrawable>();
    drawable->widthPoints = 2.0f;
    drawable->heightPoints = 2.0f;
    test::MakeShellFramebuffer(*context, *drawable);
    // The renderbuffer itself stays bound, so the refusal that follows comes from the lost
    // drawable.
    drawable.reset();
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "the drawable detached when it died";

    drawable = std::make_unique<EAGLDrawable>();
    drawable->widthPoints = 2.0f;
    drawable->heightPoints = 2.0f;
    // Reuses the renderbuffer still bound from the first half, which must accept a new drawable
    // after its old one died.
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, drawable.get()));
    // The current context is kept alive by being current. Without this step the reset below would
    // not destroy it, and the drawable would not outlive it.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    context.reset();
    drawable.reset(); // must not reach the dead context
}

TEST_F(EAGLContextTest, RejectsAnUnknownAPI)
{
    // An unknown API gives a null pointer, the result that other tests check for after Create.
    EXPECT_EQ(EAGLContext::Create(static_cast<EAGLRenderingAPI>(1)), nullptr);
    EXPECT_EQ(EAGLContext::Create(static_cast<EAGLRenderingAPI>(4)), nullptr);
}

// The shell's flow: the surface context builds the framebuffer, the main context draws into it,
// the surface context presents. Mesa shares framebuffer names across the group.
TEST_F(EAGLContextTest, FramebufferOfSharedContextDrawsInOther)
{
    for (const ApiCase& c : kApiCases)
    {
        SCOPED_TRACE(c.name);
        std::shared_ptr<EAGLContext> mainContext = EAGLContext::Create(c.api);
        ASSERT_NE(mainContext, nullptr);
        // Passing the first context's share group is what joins the two; without it Create starts
        // a group of its own.
        std::shared_ptr<EAGLContext> surfaceContext = EAGLContext::Create(c.api, mainContext->Sharegroup());
        ASSERT_NE(surfaceContext, nullptr);
        EXPECT_EQ(surfaceContext->Sharegroup(), mainContext->Sharegroup());

        ASSERT_TRUE(EAGLContext::SetCurrentContext(surfaceContext));
        EAGLDrawable drawable;
        drawable.widthPoints = 8.0f;
        drawable.heightPoints = 8.0f;
        const test::ShellFramebuffer shell = test::MakeShellFramebuffer(*surfaceContext, drawable);
        ASSERT_TRUE(shell.storageGiven);
        // Submits the commands that built the objects before another context of the group uses
        // them.
        gl2.Flush();

        ASSERT_TRUE(EAGLContext::SetCurrentContext(mainContext));
        // OpenGL ES itself does not share framebuffer objects between contexts, so this holds only
        // on a driver that does.
        EXPECT_EQ(gl2.IsFramebuffer(shell.framebuffer), GL_TRUE);
        // Bindings belong to each context, so the framebuffer bound in the surface context has to
        // be bound again here.
        gl2.BindFramebuffer(GL_FRAMEBUFFER, shell.framebuffer);
        EXPECT_EQ(gl2.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl2.ClearColor(0.0f, 0.6f, 0.2f, 1.0f);
        gl2.Clear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(test::ReadPixel(7, 7), (Pixel{0, 153, 51, 255}));
        // Waits for the clear to complete, so that the other context presents the finished pixels
        // (0.6 * 255 = 153, 0.2 * 255 = 51).
        gl2.Finish();

        ASSERT_TRUE(EAGLContext::SetCurrentContext(surfaceContext));
        // Binding again after the switch is how GL makes changes from another context visible in
        // this one.
        gl2.BindRenderbuffer(GL_RENDERBUFFER, shell.renderbuffer);
        ASSERT_TRUE(surfaceContext->PresentRenderbuffer(GL_RENDERBUFFER));
        EXPECT_EQ(test::FramePixel(drawable.PresentedFrame(), 0, 0), (Pixel{0, 153, 51, 255}));
    }
}

TEST_F(EAGLContextTest, OnlyTheShareGroupSeesItsObjects)
{
    std::shared_ptr<EAGLContext> first = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    std::shared_ptr<EAGLContext> member = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, first->Sharegroup());
    std::shared_ptr<EAGLContext> stranger = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(first && member && stranger);
    EXPECT_NE(stranger->Sharegroup(), first->Sharegroup());

    ASSERT_TRUE(EAGLContext::SetCurrentContext(first));
    GLuint texture = 0;
    gl2.GenTextures(1, &texture);
    // glGenTextures only reserves a name. It becomes a texture at its first bind, and until then
    // glIsTexture answers false even in this context.
    gl2.BindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(member));
    EXPECT_EQ(gl2.IsTexture(texture), GL_TRUE);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(stranger));
    EXPECT_EQ(gl2.IsTexture(texture), GL_FALSE);

    // The group outlives the context that started it: a later member still shares.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    // No thread has this context current, so the test's pointer is the one to let go; member keeps
    // the group and its texture alive.
    first.reset();
    std::shared_ptr<EAGLContext> late = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, member->Sharegroup());
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(late));
    EXPECT_EQ(gl2.IsTexture(texture), GL_TRUE);
}

TEST_F(EAGLContextTest, ContextIsCurrentOnOneThreadAtATime)
{
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);

    // Both values start as the opposite of what is expected, so they pass only if the thread
    // really wrote them.
    bool tookWhileHeld = true;
    EAGLContext* currentWhileHeld = context.get();
    std::thread(
        [&]
        {
            // The main thread still holds the context, so this must fail and leave the new thread
            // with no current context.
            tookWhileHeld = EAGLContext::SetCurrentContext(context);
            currentWhileHeld = EAGLContext::CurrentContext();
        })
        .join();
    EXPECT_FALSE(tookWhileHeld);
    EXPECT_EQ(currentWhileHeld, nullptr);
    EXPECT_EQ(EAGLContext::CurrentContext(), context.get());

    // The holding thread has to give the context up before another can take it.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    bool tookWhenFree = false;
    std::string versionThere;
    std::thread(
        [&]
        {
            tookWhenFree = EAGLContext::SetCurrentContext(context);
            const GLubyte* version = gl2.GetString(GL_VERSION);
            // Copied while the context is still current. A null version becomes an empty string,
            // which fails the prefix check below instead of crashing.
            versionThere = version != nullptr ? reinterpret_cast<const char*>(version) : "";
            EAGLContext::SetCurrentContext(nullptr);
        })
        .join();
    EXPECT_TRUE(tookWhenFree);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(versionThere.rfind("OpenGL ES ", 0), 0u) << versionThere;
}

TEST_F(EAGLContextTest, CurrentContextStaysAliveUntilReplaced)
{
    std::shared_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    std::weak_ptr<EAGLContext> watch = context;
    // Moves the test's only owning pointer away. What keeps the object alive afterwards is its
    // being current, and the weak pointer watches it without adding to that.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(std::move(context)));
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
}

// A caller's pixel-pack buffer and pack settings must not catch the present's read.
TEST_F(EAGLContextTest, PresentRestoresTheReadStateItTouches)
{
    // Needs API 3: the pack buffer and the row length and skip settings do not exist in core
    // OpenGL ES 2.
    std::shared_ptr<EAGLContext> context = test::MakeCurrentContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    EAGLDrawable drawable;
    drawable.widthPoints = 5.0f;
    drawable.heightPoints = 3.0f;
    const test::ShellFramebuffer shell = test::MakeShellFramebuffer(*context, drawable);
    ASSERT_TRUE(shell.storageGiven);
    gl2.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl2.Clear(GL_COLOR_BUFFER_BIT);

    GLuint packBuffer = 0;
    gl2.GenBuffers(1, &packBuffer);
    gl2.BindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    // Roomy enough for the 5x3 image even with the row length and skips below. A read that wrongly
    // landed here would raise no error and show only as missing blue in the frame.
    gl2.BufferData(GL_PIXEL_PACK_BUFFER, 1024, nullptr, GL_STREAM_READ);
    // None of these four is the GL default (alignment 4, the others 0), so a present that reset
    // them to defaults instead of restoring them is caught.
    gl2.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl2.PixelStorei(GL_PACK_ROW_LENGTH, 7);
    gl2.PixelStorei(GL_PACK_SKIP_ROWS, 1);
    gl2.PixelStorei(GL_PACK_SKIP_PIXELS, 2);

    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(test::FramePixel(drawable.PresentedFrame(), x, y), (Pixel{0, 0, 255, 255}));

    struct StateCase
    {
        const char* name;
        GLenum pname;
        GLint expected;
    };
    // The first five values were set above; the bindings are those MakeShellFramebuffer left.
    // Binding GL_FRAMEBUFFER sets both the read and the draw binding, so both must still name the
    // shell's framebuffer.
    const StateCase state[] = {
        {"pack buffer", GL_PIXEL_PACK_BUFFER_BINDING, static_cast<GLint>(packBuffer)},
        {"alignment", GL_PACK_ALIGNMENT, 1},
        {"row length", GL_PACK_ROW_LENGTH, 7},
        {"skip rows", GL_PACK_SKIP_ROWS, 1},
        {"skip pixels", GL_PACK_SKIP_PIXELS, 2},
        {"read framebuffer", GL_READ_FRAMEBUFFER_BINDING, static_cast<GLint>(shell.framebuffer)},
        {"draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING, static_cast<GLint>(shell.framebuffer)},
        {"renderbuffer", GL_RENDERBUFFER_BINDING, static_cast<GLint>(shell.renderbuffer)},
    };
    for (const StateCase& c : state)
    {
        SCOPED_TRACE(c.name);
        GLint value = -1;
        gl2.GetIntegerv(c.pname, &value);
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EAGLContextTest, StorageAndPresentWorkWhenAnotherContextIsCurrent)
{
    std::shared_ptr<EAGLContext> surfaceContext = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    std::shared_ptr<EAGLContext> other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(surfaceContext && other);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(surfaceContext));
    GLuint renderbuffer = 0;
    gl2.GenRenderbuffers(1, &renderbuffer);
    // The binding stays with surfaceContext when the other context becomes current, and the two
    // calls below find the renderbuffer through it.
    gl2.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));

    EAGLDrawable drawable;
    drawable.widthPoints = 6.0f;
    drawable.heightPoints = 4.0f;
    ASSERT_TRUE(surfaceContext->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable));
    // The method may switch contexts to do its work but must give the caller's back.
    EXPECT_EQ(EAGLContext::CurrentContext(), other.get());
    ASSERT_TRUE(surfaceContext->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(EAGLContext::CurrentContext(), other.get());
    // Nothing was drawn, so the pixels are undefined and only the size is checked.
    EXPECT_EQ(drawable.PresentedFrame().width, 6);
    EXPECT_EQ(drawable.PresentedFrame().height, 4);
}

} // namespace
} // namespace eagl
