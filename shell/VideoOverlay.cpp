// VideoOverlay: view images over frames, and the movie over the game.
#include "shell/VideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/View.h"
#include "kits/ios/Window.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/TavixDisplaySurface.h"
#include "shell/VideoPlayer.h"

namespace
{
// Stretches the image over rect, given in root points and scaled to pixels, picking one texel for
// each covered pixel. The source is read as B, G, R, A and written as R, G, B, A.
void DrawImage(const ioskit::CVPixelBuffer& image, const ioskit::Rect& rect, double scaleX, double scaleY,
               uint32_t width, uint32_t height, uint8_t* rgba)
{
    const std::vector<uint8_t> bgra = image.CopyBytes();
    // The texel index below assumes rows of exactly Width * 4 bytes, so an empty image or a
    // shorter buffer is skipped before anything is read.
    if (image.Width() == 0 || image.Height() == 0 || bgra.size() < static_cast<size_t>(image.Width()) * image.Height() * 4)
        return;
    const double left = rect.MinX() * scaleX, top = rect.MinY() * scaleY;
    const double right = rect.MaxX() * scaleX, bottom = rect.MaxY() * scaleY;
    if (right <= left || bottom <= top)
        return;
    // A pixel belongs to the rectangle when its centre does, and ceil(edge - 0.5) is the first
    // pixel whose centre is at or past an edge. Edges 10.4 and 12.6 give 10 and 13, so pixels 10,
    // 11 and 12 are drawn. The end is exclusive, so rectangles sharing an edge do not both paint a
    // pixel. Clamping to the frame keeps the writes inside the buffer.
    const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(left - 0.5)));
    const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(top - 0.5)));
    const int64_t x1 = std::min<int64_t>(width, static_cast<int64_t>(std::ceil(right - 0.5)));
    const int64_t y1 = std::min<int64_t>(height, static_cast<int64_t>(std::ceil(bottom - 0.5)));
    for (int64_t y = y0; y < y1; ++y)
    {
        // The texel under the pixel's centre.
        const double v = (y + 0.5 - top) / (bottom - top);
        // Four texel rows over eight pixel rows starting at 0: pixel row 3 has v = 3.5 / 8 =
        // 0.4375, times 4 is 1.75, so texel row 1. The minimum keeps rounding near the lower edge
        // from stepping past the last row.
        const uint32_t ty = std::min<uint32_t>(image.Height() - 1, static_cast<uint32_t>(v * image.Height()));
        for (int64_t x = x0; x < x1; ++x)
        {
            const double u = (x + 0.5 - left) / (right - left);
            const uint32_t tx = std::min<uint32_t>(image.Width() - 1, static_cast<uint32_t>(u * image.Width()));
            const uint8_t* src = &bgra[(static_cast<size_t>(ty) * image.Width() + tx) * 4];
            uint8_t* dst = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
            // Source over: an image's transparent texels leave what lies under them.
            const uint32_t alpha = src[3];
            // Adding 127 before the division rounds to nearest. Source 200 at alpha 128 over 100
            // gives (25600 + 12700 + 127) / 255 = 150. The colour is multiplied by alpha here, so
            // texels are taken as not premultiplied.
            dst[0] = static_cast<uint8_t>((src[2] * alpha + dst[0] * (255 - alpha) + 127) / 255);
            dst[1] = static_cast<uint8_t>((src[1] * alpha + dst[1] * (255 - alpha) + 127) / 255);
            dst[2] = static_cast<uint8_t>((src[0] * alpha + dst[2] * (255 - alpha) + 127) / 255);
            dst[3] = 255;
        }
    }
}

// Source-over of the colour on the pixels whose centres lie inside the rectangle.
void FillColor(const ioskit::Color& color, const ioskit::Rect& rect, double scaleX, double scaleY, uint32_t width,
               uint32_t height, uint8_t* rgba)
{
    // Components are clamped first, so values outside 0 to 1 cannot overflow a byte. A clear
    // colour returns early and leaves even the frame's alpha bytes as they were.
    const double alpha = std::clamp<double>(color.alpha, 0.0, 1.0);
    if (alpha <= 0.0)
        return;
    // Same centre rule as in DrawImage, so a background and an image with the same rectangle cover
    // the same pixels. An empty rectangle gives equal bounds and the loops do not run.
    const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(rect.MinX() * scaleX - 0.5)));
    const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(rect.MinY() * scaleY - 0.5)));
    const int64_t x1 = std::min<int64_t>(width, static_cast<int64_t>(std::ceil(rect.MaxX() * scaleX - 0.5)));
    const int64_t y1 = std::min<int64_t>(height, static_cast<int64_t>(std::ceil(rect.MaxY() * scaleY - 0.5)));
    const double source[3] = {std::clamp<double>(color.red, 0.0, 1.0) * 255.0,
                              std::clamp<double>(color.green, 0.0, 1.0) * 255.0,
                              std::clamp<double>(color.blue, 0.0, 1.0) * 255.0};
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
        {
            uint8_t* dst = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<uint8_t>(std::lround(source[c] * alpha + dst[c] * (1.0 - alpha)));
            dst[3] = 255;
        }
}

// Paints one view and then its subviews, so children land over their parent and later siblings
// over earlier ones. Returning early for a hidden or fully transparent view also drops everything
// below it.
void DrawTree(const ioskit::View& view, const ioskit::View& root, double scaleX, double scaleY, uint32_t width,
              uint32_t height, uint8_t* rgba)
{
    if (view.IsHidden() || view.Alpha() <= 0.0)
        return;
    // Bounds are converted to root's coordinates at each level, so one pair of scale factors
    // serves the whole tree and no offset has to be carried down.
    const ioskit::Rect rect = view.ConvertRectToView(view.Bounds(), &root);
    FillColor(view.BackgroundColor(), rect, scaleX, scaleY, width, height, rgba);
    if (auto image = view.ContentImage())
        DrawImage(*image, rect, scaleX, scaleY, width, height, rgba);
    // The layer's border: four strips inside the bounds.
    if (const double border = std::min({view.BorderWidth(), rect.size.width / 2.0, rect.size.height / 2.0}); border > 0.0)
    {
        // The border was limited to half of each side, so a width of 8 on a view 10 points wide
        // becomes 5 and opposite strips meet without overlapping.
        const ioskit::Color& color = view.BorderColor();
        const double x = rect.MinX(), y = rect.MinY(), w = rect.size.width, h = rect.size.height;
        FillColor(color, ioskit::MakeRect(x, y, w, border), scaleX, scaleY, width, height, rgba);
        FillColor(color, ioskit::MakeRect(x, y + h - border, w, border), scaleX, scaleY, width, height, rgba);
        // The side strips start below the top one and stop above the bottom one, so a translucent
        // colour is not blended twice in the corners. With a height of 40 and a border of 4 they
        // are 32 high.
        FillColor(color, ioskit::MakeRect(x, y + border, border, h - 2.0 * border), scaleX, scaleY, width, height, rgba);
        FillColor(color, ioskit::MakeRect(x + w - border, y + border, border, h - 2.0 * border), scaleX, scaleY, width,
                  height, rgba);
    }
    for (const auto& subview : view.Subviews())
        DrawTree(*subview, root, scaleX, scaleY, width, height, rgba);
}

struct OverlayDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
};

// Everything the movie in a view needs between callbacks. The path is set by
// StartVideoOverRootView, the player is made once the engine runs, and the view exists only from
// ready until the end.
struct OverlayState
{
    std::string path;
    bool started = false;
    std::unique_ptr<VideoPlayer> player;
    std::shared_ptr<VideoPlayerView> view;
    OverlayDelegate delegate;
};

// Created on first use and not destroyed at exit, so the run loop observer and the player's
// callbacks have a valid object for the whole process.
OverlayState& State()
{
    static OverlayState* state = new OverlayState();
    return *state;
}

void OverlayDelegate::onPlayerReady()
{
    OverlayState& state = State();
    const AppControllerFacts& facts = GetAppControllerFacts();
    std::shared_ptr<ioskit::View> root = facts.rootView != nullptr ? facts.rootView() : nullptr;
    // Ready comes again for the item change itself; one view serves the whole movie.
    if (root == nullptr || state.view != nullptr)
        return;
    // The view takes the root's bounds as they are at this moment. The state keeps a strong
    // reference so that the end callback can remove the view again.
    state.view = std::make_shared<VideoPlayerView>(root->Bounds());
    root->AddSubview(state.view);
    if (state.player->playToView(state.view))
        std::fprintf(stderr, "tavix-player: video started at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
}

// Only the view is released. The player stays, because this call comes from inside its own end
// notification and destroying it here would free it while it is still running.
void OverlayDelegate::onPlayerDidFinishPlayingVideo()
{
    OverlayState& state = State();
    if (state.view)
        state.view->RemoveFromSuperview();
    state.view.reset();
    std::fprintf(stderr, "tavix-player: video ended at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
}

// Called at the end of each run loop turn. It returns without effect until the engine is ready and
// a root view exists, and then starts the movie a single time.
void StartWhenEngineRuns()
{
    OverlayState& state = State();
    if (state.started)
        return;
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.isEngineReady == nullptr || !facts.isEngineReady() || facts.rootView == nullptr || facts.rootView() == nullptr)
        return;
    // Set before loading, so a movie that cannot be loaded is reported once and not tried again on
    // the next turn.
    state.started = true;
    state.player = std::make_unique<VideoPlayer>();
    // The delegate goes in before loadVideo, so it is in place when the ready call arrives.
    state.player->setDelegate(&state.delegate);
    if (!state.player->loadVideo(state.path))
        VideoPlayer::reportErrorWithString(("no movie can be made from \"" + state.path + "\"").c_str(), "loadVideo");
}
}

void DrawViewContentImages(const ioskit::View& root, uint32_t width, uint32_t height, uint8_t* rgba)
{
    const ioskit::Rect bounds = root.Bounds();
    // A missing or empty frame or root is left alone, which also keeps the divisions below away
    // from zero.
    if (rgba == nullptr || width == 0 || height == 0 || bounds.size.width <= 0.0 || bounds.size.height <= 0.0)
        return;
    // Pixels per point on each axis: bounds 375 points wide over a 750 pixel frame give a scale of
    // 2. The axes are independent, so a frame of another shape stretches the views.
    const double scaleX = width / bounds.size.width, scaleY = height / bounds.size.height;
    DrawTree(root, root, scaleX, scaleY, width, height, rgba);
    // Views in front of the root in its window (a page presented over the game) cover it.
    ioskit::Window* window = const_cast<ioskit::View&>(root).GetWindow();
    if (window == nullptr)
        return;
    // Window subviews run from back to front. The flag is raised after the drawing test, so root,
    // already drawn above, is not painted twice. If root is not a direct subview of the window,
    // nothing more is drawn.
    bool inFront = false;
    for (const auto& view : window->Subviews())
    {
        if (inFront)
            DrawTree(*view, root, scaleX, scaleY, width, height, rgba);
        inFront = inFront || view.get() == &root;
    }
}

// Only records the path and starts the polling; the load happens at a later turn end. A second
// call before that replaces the path, and once the movie has started it no longer changes which
// one plays.
void StartVideoOverRootView(const std::string& path)
{
    State().path = path;
    ioskit::RunLoop::Main().AddTurnEndObserver([] { StartWhenEngineRuns(); });
}

// The movie as a texture over the game: the player's texture mode reached by the product.
namespace
{
// The loop makes the call and its check one statement, so the macro also works under an unbraced
// if. __LINE__ expands to the line of use, so an error names the GL call that raised it.
#define OVERLAY_GL(call)                          \
    do                                            \
    {                                             \
        call;                                     \
        GLESCheckError("VideoOverlay", __LINE__); \
    } while (0)

struct TextureOverlayDelegate : VideoPlayerDelegate
{
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
};

// Progress runs from started to ready to playing to ended. The run loop side sets started, ready
// and ended, while the present hook turns ready into playing. Once ended is set, the hook draws
// nothing more.
struct TextureOverlayState
{
    std::string path;
    bool started = false;
    bool ready = false;    // the player is ready; texture mode starts at the next present, in the GL context
    bool playing = false;
    bool ended = false;
    std::unique_ptr<VideoPlayer> player;
    TextureOverlayDelegate delegate;
    // Zero means not built yet. A failed build is kept in programFailed, so it is not repeated and
    // reported at every present.
    GLuint program = 0;
    GLint textureUniform = -1;
    bool programFailed = false;
};

TextureOverlayState& TextureState()
{
    static TextureOverlayState* state = new TextureOverlayState();
    return *state;
}

// Only raises a flag, since texture mode needs the GL context that the present hook runs in. A
// repeat while the movie plays changes nothing, because the hook looks at ready only while playing
// is false.
void TextureOverlayDelegate::onPlayerReady()
{
    TextureState().ready = true;
}

void TextureOverlayDelegate::onPlayerDidFinishPlayingVideo()
{
    TextureOverlayState& state = TextureState();
    state.ended = true;
    state.playing = false;
    std::fprintf(stderr, "tavix-player: video texture ended at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
}

// Returns 0 when compilation fails and deletes the shader object first, so the caller has nothing
// to release. The null length array tells GL that the source ends at its terminating zero.
GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = eagl::gl2.CreateShader(type);
    eagl::gl2.ShaderSource(shader, 1, &source, nullptr);
    eagl::gl2.CompileShader(shader);
    GLint compiled = 0;
    eagl::gl2.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        eagl::gl2.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// A full-screen quad sampling the frame: the texture's first row is the movie's top row, drawn at the top.
bool BuildProgram(TextureOverlayState& state)
{
    // The outcome of the first attempt stands: a built program is reused and a failed one gives
    // false at once.
    if (state.program != 0 || state.programFailed)
        return state.program != 0;
    // Clip space has y pointing up while the frame's first row is its top, so v is flipped. The
    // top left corner (-1, 1) gets uv (0, 0) and the bottom left (-1, -1) gets (0, 1).
    static const char* vertexSource =
        "attribute vec2 position;\n"
        "varying vec2 uv;\n"
        "void main() { uv = vec2(position.x * 0.5 + 0.5, 0.5 - position.y * 0.5); gl_Position = vec4(position, 0.0, 1.0); }\n";
    static const char* fragmentSource =
        "precision mediump float;\n"
        "varying vec2 uv;\n"
        "uniform sampler2D frame;\n"
        "void main() { gl_FragColor = vec4(texture2D(frame, uv).rgb, 1.0); }\n";
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = vertex != 0 && fragment != 0 ? eagl::gl2.CreateProgram() : 0;
    if (program != 0)
    {
        eagl::gl2.AttachShader(program, vertex);
        eagl::gl2.AttachShader(program, fragment);
        // A binding takes effect at the next link, so it must come before LinkProgram. The draw
        // and the saved state both rely on position being attribute 0.
        eagl::gl2.BindAttribLocation(program, 0, "position");
        eagl::gl2.LinkProgram(program);
        GLint linked = 0;
        eagl::gl2.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 0)
        {
            eagl::gl2.DeleteProgram(program);
            program = 0;
        }
    }
    // GL keeps an attached shader alive until its program goes, so both can be released here on
    // success. The same lines clean up when only one of the two compiled.
    if (vertex != 0)
        eagl::gl2.DeleteShader(vertex);
    if (fragment != 0)
        eagl::gl2.DeleteShader(fragment);
    if (program == 0)
    {
        state.programFailed = true;
        VideoPlayer::reportErrorWithString("the frame program could not be built", "videoTexture");
        return false;
    }
    state.program = program;
    state.textureUniform = eagl::gl2.GetUniformLocation(program, "frame");
    return true;
}

// The GL state the draw changes, put back afterwards: the engine's device caches what it bound.
struct SavedGLState
{
    GLint program = 0, arrayBuffer = 0, activeTexture = 0, texture = 0, framebuffer = 0, vertexArray = 0;
    GLint viewport[4] = {};
    GLboolean colorMask[4] = {};
    GLboolean blend = 0, depth = 0, cull = 0, scissor = 0, stencil = 0;
    GLint attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0, attribStride = 0, attribBuffer = 0;
    void* attribPointer = nullptr;
    bool api3 = false;

    // Must run before the draw changes anything, on the same context as Restore. Only attribute 0
    // and texture unit 0 are recorded, so the draw may touch no others.
    void Save(bool isApi3)
    {
        api3 = isApi3;
        eagl::gl2.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        eagl::gl2.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        // The engine's active unit is read before switching to unit 0, so the texture saved next
        // is the one bound to unit 0, which the draw replaces.
        eagl::gl2.GetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        eagl::gl2.ActiveTexture(GL_TEXTURE0);
        eagl::gl2.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        eagl::gl2.GetIntegerv(GL_VIEWPORT, viewport);
        eagl::gl2.GetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        blend = eagl::gl2.IsEnabled(GL_BLEND);
        depth = eagl::gl2.IsEnabled(GL_DEPTH_TEST);
        cull = eagl::gl2.IsEnabled(GL_CULL_FACE);
        scissor = eagl::gl2.IsEnabled(GL_SCISSOR_TEST);
        stencil = eagl::gl2.IsEnabled(GL_STENCIL_TEST);
        // Vertex array objects exist from ES 3 on, so an ES 2 context must not be asked for one.
        // Attribute state belongs to the bound object, so array 0 is bound before attribute 0 is
        // read. That leaves the engine's own object untouched, and ES 3 accepts client memory
        // pointers such as the quad only with array 0.
        if (api3)
        {
            eagl::gl2.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
            eagl::gl3.BindVertexArray(0);
        }
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
        eagl::gl2.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
        eagl::gl2.GetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
    }
    static void Enable(GLenum cap, GLboolean on)
    {
        if (on)
            eagl::gl2.Enable(cap);
        else
            eagl::gl2.Disable(cap);
    }
    // Largely undoes Save in reverse. The order counts wherever one GL call depends on another
    // binding.
    void Restore() const
    {
        // VertexAttribPointer records whichever array buffer is bound at that moment, so the
        // attribute's own buffer is bound first. The engine's general binding follows below, as it
        // may be a different buffer.
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(attribBuffer));
        eagl::gl2.VertexAttribPointer(0, attribSize, static_cast<GLenum>(attribType), static_cast<GLboolean>(attribNormalized),
                                      attribStride, attribPointer);
        if (attribEnabled)
            eagl::gl2.EnableVertexAttribArray(0);
        else
            eagl::gl2.DisableVertexAttribArray(0);
        // Comes after attribute 0 is repaired, since those calls have to land in array 0 and not
        // in the engine's object.
        if (api3)
            eagl::gl3.BindVertexArray(static_cast<GLuint>(vertexArray));
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        eagl::gl2.UseProgram(static_cast<GLuint>(program));
        // Unit 0 is still active here, so the texture returns to the unit it was read from before
        // the engine's unit is selected again.
        eagl::gl2.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        eagl::gl2.ActiveTexture(static_cast<GLenum>(activeTexture));
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        eagl::gl2.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        eagl::gl2.ColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        Enable(GL_BLEND, blend);
        Enable(GL_DEPTH_TEST, depth);
        Enable(GL_CULL_FACE, cull);
        Enable(GL_SCISSOR_TEST, scissor);
        Enable(GL_STENCIL_TEST, stencil);
    }
};

// Draws the texture over the whole screen framebuffer between Save and Restore. The program is
// built first, so a failed build returns without having touched the engine's state.
void DrawFrameTexture(TavixDisplaySurfaceGLES* surface, GLuint texture)
{
    TextureOverlayState& state = TextureState();
    if (!BuildProgram(state))
        return;
    SavedGLState saved;
    saved.Save(surface->api >= 3);
    // Bottom left, bottom right, top left, top right: as a strip these four corners make two
    // triangles that fill clip space.
    static const GLfloat quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    OVERLAY_GL(eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, surface->layerFramebuffer));
    OVERLAY_GL(eagl::gl2.Viewport(0, 0, static_cast<GLsizei>(surface->systemWidth), static_cast<GLsizei>(surface->systemHeight)));
    OVERLAY_GL(eagl::gl2.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    // Blending, depth, culling, scissor and stencil left on by the engine could hide or cut the
    // quad, so each is switched off.
    OVERLAY_GL(eagl::gl2.Disable(GL_BLEND));
    OVERLAY_GL(eagl::gl2.Disable(GL_DEPTH_TEST));
    OVERLAY_GL(eagl::gl2.Disable(GL_CULL_FACE));
    OVERLAY_GL(eagl::gl2.Disable(GL_SCISSOR_TEST));
    OVERLAY_GL(eagl::gl2.Disable(GL_STENCIL_TEST));
    OVERLAY_GL(eagl::gl2.UseProgram(state.program));
    OVERLAY_GL(eagl::gl2.BindTexture(GL_TEXTURE_2D, texture));
    OVERLAY_GL(eagl::gl2.Uniform1i(state.textureUniform, 0));
    // With no buffer bound, the pointer in the next call is an address in client memory. With one
    // bound it would be read as an offset into that buffer.
    OVERLAY_GL(eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, 0));
    OVERLAY_GL(eagl::gl2.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad));
    OVERLAY_GL(eagl::gl2.EnableVertexAttribArray(0));
    OVERLAY_GL(eagl::gl2.DrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    saved.Restore();
    // The calls in Save and Restore are not wrapped in the macro, so this last check picks up
    // errors they left.
    GLESCheckError("VideoOverlay", __LINE__);
}

// Runs before each present. It starts texture mode once the player is ready, then asks for the
// frame due and draws it. Without a player, after the end or without a screen framebuffer, the
// game's frame goes out unchanged.
void DrawMovieTextureBeforePresent(TavixDisplaySurfaceGLES* surface)
{
    TextureOverlayState& state = TextureState();
    if (state.player == nullptr || state.ended || surface == nullptr || surface->layerFramebuffer == 0)
        return;
    // Texture mode starts here, with the screen's context current, so its textures are made in it.
    if (state.ready && !state.playing)
    {
        // Cleared before the attempt, so a refused start is not repeated at each present but waits
        // for another ready call.
        state.ready = false;
        if (!state.player->playToTexture())
            return;
        state.playing = true;
        std::fprintf(stderr, "tavix-player: video texture started at host clock %.6f s\n", ioskit::RunLoop::Main().Now());
    }
    if (!state.playing)
        return;
    // Zero means there is no frame to show, and the game's picture stays visible for this present.
    const uintptr_t texture = state.player->curFrameTexture();
    if (texture != 0)
        DrawFrameTexture(surface, static_cast<GLuint>(texture));
}

void StartTextureWhenEngineRuns()
{
    TextureOverlayState& state = TextureState();
    if (state.started)
        return;
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.isEngineReady == nullptr || !facts.isEngineReady())
        return;
    // Set before the check below, so a movie that cannot be used is reported once. The player then
    // stays null and the present hook returns at its first test.
    state.started = true;
    if (!VideoPlayer::CanPlayToTexture(state.path))
    {
        VideoPlayer::reportErrorWithString("non-file url. no video to texture.", "videoTexture");
        return;
    }
    state.player = std::make_unique<VideoPlayer>();
    state.player->setDelegate(&state.delegate);
    if (!state.player->loadVideo(state.path))
        VideoPlayer::reportErrorWithString(("no movie can be made from \"" + state.path + "\"").c_str(), "loadVideo");
}
}

// The hook is installed at once but does nothing until the turn end observer has created the
// player.
void StartVideoTextureOverGame(const std::string& path)
{
    TextureState().path = path;
    SetBeforePresentGLESHook(&DrawMovieTextureBeforePresent);
    ioskit::RunLoop::Main().AddTurnEndObserver([] { StartTextureWhenEngineRuns(); });
}
