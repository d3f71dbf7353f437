// DrawPathBench: small meshes drawn through the OpenGL ES 3.0 device (vertex buffer, draw commit, state cache)
// against the same draws as raw GL calls, on Mesa's software rasteriser; and the GL calls that re-setting
// unchanged state costs between draws, counted by the GL call tracer.
#include "bench/BenchSummary.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kDrawsPerIteration = 10000;
constexpr int kDrawsPerRound = 1000;
constexpr int kTargetSize = 256;
constexpr int kPlacements = 64;

const char kProgramText[] = "!!GLES3#version 300 es\n"
                            "#ifdef VERTEX\n"
                            "in vec4 _glesVertex;\n"
                            "uniform mat4 glstate_matrix_mvp;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform vec4 _Color;\n"
                            "uniform sampler2D _MainTex;\n"
                            "out vec4 fragColor;\n"
                            "void main() { fragColor = _Color * texture(_MainTex, vec2(0.5)); }\n"
                            "#endif\n";

int32_t InternName(const char* name)
{
    static std::map<std::string, int32_t> names;
    const auto found = names.find(name);
    if (found != names.end())
        return found->second;
    uint32_t tagged = 0;
    const int32_t index =
        FindBuiltinParamTag(name, tagged) ? static_cast<int32_t>(tagged) : static_cast<int32_t>(names.size());
    names.emplace(name, index);
    return index;
}

// One device on a headless 3.0 context with a back buffer, a program, a texture and a small quad.
struct DrawScene
{
    std::shared_ptr<eagl::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
    std::vector<uint8_t> values;
    VBO* vbo = nullptr;
    GpuTextureId texture;
    GLuint glTexture = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    const DeviceRasterState* raster = nullptr;
    Matrix4x4f placements[kPlacements];
    // Raw GL objects of the baseline.
    GLuint rawVertices = 0;
    GLuint rawIndices = 0;
    GLint rawMVP = -1;
    std::string error;

    bool Create()
    {
        SetPropertyNameInterner(&InternName);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
        if (context == nullptr || !eagl::EAGLContext::SetCurrentContext(context))
            return Fail("no OpenGL ES 3.0 context");
        if (!SelectGfxDeviceAndCreate(3) || (device = GetMainGLESDevice()) == nullptr)
            return Fail("no OpenGL ES 3.0 device");
        MakeBackBuffer();
        program = device->CreateGpuProgram(kProgramText, output);
        if (program == nullptr || !program->IsSupported() || output.channels == nullptr)
            return Fail("the program did not build");
        MakeTexture();
        MakeMesh();
        blend = device->CreateBlendState(GfxBlendStateDesc{});
        depth = device->CreateDepthState(GfxDepthStateDesc{0, 0});
        stencil = device->CreateStencilState(GfxStencilStateDesc{});
        raster = device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f});
        for (int i = 0; i < kPlacements; ++i)
            placements[i].SetTranslate(Vector3f{-0.9f + 0.028f * i, -0.9f + 0.025f * i, 0.0f});
        device->BeginFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        SetStates();
        return true;
    }

    bool Fail(const char* why)
    {
        error = why;
        return false;
    }

    void MakeBackBuffer()
    {
        GLuint color = 0;
        GLuint framebuffer = 0;
        eagl::gl2.GenRenderbuffers(1, &color);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, color);
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTargetSize, kTargetSize);
        eagl::gl2.GenFramebuffers(1, &framebuffer);
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(kGfxRendererGLES30);
        const uint32_t size = kTargetSize;
        RenderSurfaceBase* surface = surfaces->createColorSurface(nullptr, color, DisplaySurfaceDesc{size, size, 1, true});
        surfaces->registerFramebuffer(surface, nullptr, framebuffer);
        surfaces->setBackBuffer(surface, nullptr);
    }

    void MakeTexture()
    {
        const uint8_t white[4] = {255, 255, 255, 255};
        eagl::gl2.GenTextures(1, &glTexture);
        eagl::gl2.BindTexture(GL_TEXTURE_2D, glTexture);
        eagl::gl2.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        texture = device->CreateTextureID();
        device->RegisterNativeTexture(texture, glTexture);
    }

    void MakeMesh()
    {
        static const float positions[] = {0, 0, 0, 0.02f, 0, 0, 0.02f, 0.02f, 0, 0, 0.02f, 0};
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        VertexBufferData data;
        data.channels[0] = VertexChannelDesc{0, 0, kVertexFormatFloat, 3};
        data.streams[0].channelMask = 1;
        data.streams[0].stride = 12;
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        vbo = device->CreateVBO();
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData(IndexBufferData{indices, 6});

        eagl::gl2.GenBuffers(1, &rawVertices);
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, rawVertices);
        eagl::gl2.BufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        eagl::gl2.GenBuffers(1, &rawIndices);
        eagl::gl2.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        eagl::gl2.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        eagl::gl2.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // What a material pass sends before its draws: every state object, the texture and the program.
    void SetStates()
    {
        device->SetBlendState(blend, 0.0f);
        device->SetDepthState(depth);
        device->SetStencilState(stencil, 0);
        device->SetRasterState(raster);
        device->SetTexture(kShaderStageFragment, 0, 0, texture, 2, 0.0f);
        ApplyProgram();
    }

    void ApplyProgram()
    {
        if (values.empty())
        {
            for (const GpuProgramValueParam& param : output.params->GetValueParams())
            {
                const float color[4] = {0.2f, 0.6f, 1.0f, 1.0f};
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(color);
                if (param.rows == 1)
                    values.insert(values.end(), raw, raw + 16);
            }
            // The texture parameter's bind record: ID at 0, flags (dimension 2) at 16.
            std::vector<uint8_t> record(88, 0);
            memcpy(record.data(), &texture.value, sizeof(texture.value));
            const uint32_t flags = 2;
            memcpy(record.data() + 16, &flags, 4);
            for (size_t i = 0; i < output.params->GetTextureParams().size(); ++i)
                values.insert(values.end(), record.begin(), record.end());
        }
        const void* channels[kShaderStageCount] = {};
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParamSet* params[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[1] = program;
        params[1] = output.params.get();
        buffers[1] = values.data();
        device->SetShadersThreadable(channels, programs, params, buffers);
    }

    void DrawThroughDevice(int i)
    {
        device->SetWorldMatrix(placements[i % kPlacements]);
        vbo->DrawVBO(*output.channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }

    // The baseline's set-up once: the program current, its buffers bound, location 0 fed.
    void PrepareRaw()
    {
        const GLuint glProgram = static_cast<GLuint>(device->StateCache().currentProgram);
        rawMVP = eagl::gl2.GetUniformLocation(glProgram, "glstate_matrix_mvp");
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, rawVertices);
        eagl::gl2.EnableVertexAttribArray(0);
        eagl::gl2.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        eagl::gl2.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
    }

    void DrawRaw(int i)
    {
        eagl::gl2.UniformMatrix4fv(rawMVP, 1, GL_FALSE, placements[i % kPlacements].m_Data);
        eagl::gl2.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }

    void FinishRaw()
    {
        eagl::gl2.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, 0);
        // The device's attribute cache must not be fooled by the baseline's own set-up.
        device->InvalidateState();
        SetStates();
    }
};

DrawScene& Scene()
{
    static DrawScene* scene = [] {
        auto* made = new DrawScene();
        if (!made->Create())
        {
            std::fprintf(stderr, "DrawPathBench: %s\n", made->error.c_str());
            return made;
        }
        // The first draw builds the program's variants in the driver; no round should time that.
        made->DrawThroughDevice(0);
        eagl::gl2.Finish();
        return made;
    }();
    return *scene;
}

__attribute__((noinline)) void DeviceRound(DrawScene& scene, int first)
{
    for (int i = first; i < first + kDrawsPerRound; ++i)
        scene.DrawThroughDevice(i);
}

// With the baseline's set-up made.
__attribute__((noinline)) void RawRound(DrawScene& scene, int first)
{
    for (int i = first; i < first + kDrawsPerRound; ++i)
        scene.DrawRaw(i);
}

// Each iteration draws 10,000 draws on each path, in rounds of 1,000 taken in turns, and times each round on the
// drawing thread's clock. The host's slow stretches last some milliseconds, about as long as a round of 10,000
// draws; rounds of 1,000 put both sides of most stretches on the same side of the ratio alike. Only the draws
// are timed: the finish that waits for the rasteriser after each round, the switch between the two set-ups and
// the device's first draw after it (which makes every call, its state having been forgotten) are not. That draw
// is finished too, so that each round of both sides starts on an idle rasteriser with no scene begun.
void PairedDraws(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    double deviceSeconds = 0.0;
    double rawSeconds = 0.0;
    for (auto _ : state)
    {
        for (int first = 0; first < kDrawsPerIteration; first += kDrawsPerRound)
        {
            double start = bench::ThreadSeconds();
            DeviceRound(scene, first);
            deviceSeconds += bench::ThreadSeconds() - start;
            eagl::gl2.Finish();
            scene.PrepareRaw();
            start = bench::ThreadSeconds();
            RawRound(scene, first);
            rawSeconds += bench::ThreadSeconds() - start;
            eagl::gl2.Finish();
            scene.FinishRaw();
            scene.DrawThroughDevice(first);
            eagl::gl2.Finish();
        }
    }
    const double draws = static_cast<double>(state.iterations()) * kDrawsPerIteration;
    state.counters["device_draws_per_second"] = deviceSeconds > 0.0 ? draws / deviceSeconds : 0.0;
    state.counters["raw_draws_per_second"] = rawSeconds > 0.0 ? draws / rawSeconds : 0.0;
}

// GL calls of one draw on each path, and of re-setting every unchanged state between two draws.
struct CallCounts
{
    size_t resetBetweenDraws = 0;
    size_t deviceDraw = 0;
    size_t rawDraw = 0;
    std::string deviceCalls;
};

CallCounts CountCalls()
{
    CallCounts counts;
    DrawScene& scene = Scene();
    if (!scene.error.empty())
        return counts;
    scene.DrawThroughDevice(0);
    {
        eagl::GLCallTracer tracer;
        scene.SetStates();
        counts.resetBetweenDraws = tracer.CallCount();
    }
    {
        eagl::GLCallTracer tracer;
        scene.DrawThroughDevice(1);
        counts.deviceDraw = tracer.CallCount();
        for (const eagl::GLCallRecord& call : tracer.Calls())
            counts.deviceCalls += std::string(counts.deviceCalls.empty() ? "" : " ") + call.name;
    }
    scene.PrepareRaw();
    {
        eagl::GLCallTracer tracer;
        scene.DrawRaw(1);
        counts.rawDraw = tracer.CallCount();
    }
    scene.FinishRaw();
    return counts;
}

void PrintRows(const bench::SummaryReporter& results)
{
    const CallCounts counts = CountCalls();
    bench::PrintSummaryNote("draw path state re-set", "GL calls re-setting states, texture and program",
                            std::to_string(counts.resetBetweenDraws) + " calls");
    const double device = results.Counter("PairedDraws", "device_draws_per_second");
    const double raw = results.Counter("PairedDraws", "raw_draws_per_second");
    char detail[512];
    std::snprintf(detail, sizeof(detail), "%.0f vs %.0f draws/s; GL calls per draw %zu vs %zu (%s)", device, raw,
                  counts.deviceDraw, counts.rawDraw, counts.deviceCalls.c_str());
    bench::PrintSummaryRow("draw path (llvmpipe)", "device draws / raw GL draws (draws per second)", device, raw,
                           detail);
}
} // namespace

BENCHMARK(PairedDraws)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintRows);
}
