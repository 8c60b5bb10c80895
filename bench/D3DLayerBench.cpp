// The same lit, textured scene of many small draws, once through the Direct3D layer and once through
// plain GL calls on the same context; the run ends by printing the ratio of the two.
#include <benchmark/benchmark.h>

#include <d3d8.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "d3d8/GL.h"
#include "testing/D3DTesting.h"

namespace {

constexpr int kSize = 256;
constexpr int kObjects = 2000;

// The field order is the one kFvf fixes: position, normal, then one texture coordinate pair, 32
// bytes in all. A change here must be made in kFvf and in the GL array pointers too.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Holds the resources of both paths. The quad, the texels and the world matrices exist once and
// feed both, so the two benchmarks differ only in the calls they make.
struct Scene {
    IDirect3D8* d3d = nullptr;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* textures[2] = {};
    GLuint glTextures[2] = {};
    std::vector<D3DMATRIX> worlds;
    D3DMATRIX view = Identity(), projection = Identity();
    Vertex quad[4] = {{-0.02f, 0.02f, 0, 0, 0, -1, 0, 0},
                      {0.02f, 0.02f, 0, 0, 0, -1, 1, 0},
                      {-0.02f, -0.02f, 0, 0, 0, -1, 0, 1},
                      {0.02f, -0.02f, 0, 0, 0, -1, 1, 1}};
    // Kept after the Direct3D textures are filled, because SetUpGl uploads the same texels again.
    std::vector<uint32_t> texels[2];

    Scene()
    {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        window = platform::testing::CreateHiddenWindow(kSize, kSize);
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
        device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb);
        BYTE* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof quad);
        vb->Unlock();
        for (int t = 0; t < 2; ++t) {
            texels[t].resize(64 * 64);
            // A checkerboard of 8 x 8 texel squares: i / 8 flips the parity along a row and i /
            // 512 flips it every eight rows. Texel 0 of texture 0 is blue, texels 8 and 512 are
            // white; t swaps the two colours in the second texture.
            for (int i = 0; i < 64 * 64; ++i)
                texels[t][i] = ((i / 8 + i / 512 + t) & 1) ? 0xFFFFFFFF : 0xFF4080C0;
            device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t]);
            D3DLOCKED_RECT locked;
            textures[t]->LockRect(0, &locked, nullptr, 0);
            // One copy for the whole texture counts on a row pitch of exactly 64 * 4 = 256 bytes.
            std::memcpy(locked.pBits, texels[t].data(), texels[t].size() * 4);
            textures[t]->UnlockRect(0);
        }
        // A grid of 50 columns and 40 rows, each quad turned about z by its own angle. The last
        // one, i = 1999, is in column 49 and row 39 and lands at x = 0.96, y = 0.95. The matrices
        // are for row vectors, so the translation is in the fourth row.
        for (int i = 0; i < kObjects; ++i) {
            D3DMATRIX w = Identity();
            const float a = static_cast<float>(i) * 0.37f;
            w._11 = w._22 = std::cos(a);
            w._12 = std::sin(a);
            w._21 = -std::sin(a);
            w._41 = static_cast<float>(i % 50) / 25.0f - 1.0f;
            w._42 = static_cast<float>(i / 50) / 20.0f - 1.0f;
            w._43 = 1.0f + static_cast<float>(i % 7) * 0.01f;
            worlds.push_back(w);
        }
        // Orthographic: w stays 1 and depth becomes (z - 1) / 9, so z = 1 gives 0 and z = 10 gives
        // 1. The quads lie between z = 1 and 1.06, inside that range.
        projection._33 = 1.0f / 9.0f;
        projection._43 = -1.0f / 9.0f;
    }
    // What the device created goes before the device, and the window outlives the device that
    // draws into it.
    ~Scene()
    {
        for (IDirect3DTexture8* t : textures)
            t->Release();
        vb->Release();
        device->Release();
        platform::testing::DestroyHiddenWindow(window);
        d3d->Release();
    }

    // Sets only what differs from Direct3D's defaults. Lighting, the depth test, culling of
    // counter-clockwise faces and modulation by the texture are on by default, whereas SetUpGl has
    // to ask for them.
    void SetUpLayer()
    {
        D3DMATERIAL8 material{};
        material.Diffuse = {1, 1, 1, 1};
        material.Ambient = {0.3f, 0.3f, 0.3f, 1};
        device->SetMaterial(&material);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0.4f, -0.5f, 1.0f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The Direct3D default is point sampling; linear matches the filters of the GL textures.
        for (DWORD s = 0; s < 8; ++s) {
            device->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
            device->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        }
    }

    void DrawLayer()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetVertexShader(kFvf);
        for (int i = 0; i < kObjects; ++i) {
            // Neighbouring objects use different textures, so no draw can reuse the texture or the
            // matrix of the one before.
            device->SetTexture(0, textures[i & 1]);
            device->SetTransform(D3DTS_WORLD, &worlds[i]);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        // Waits until the queued drawing is done; otherwise the loop would time little more than
        // the handing over of commands. DrawGl ends the same way.
        glFinish();
    }

    // What a GL programmer writes for the same scene.
    void SetUpGl()
    {
        glGenTextures(2, glTextures);
        for (int t = 0; t < 2; ++t) {
            glBindTexture(GL_TEXTURE_2D, glTextures[t]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // With this format and type GL reads each texel as a 32-bit 0xAARRGGBB word, the
            // layout of D3DFMT_A8R8G8B8, so the array needs no conversion.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels[t].data());
        }
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_DEPTH_TEST);
        // GL's own default is GL_LESS; Direct3D's is less or equal.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        // The quad's strip runs clockwise seen from the front. With GL's default,
        // counter-clockwise, all quads would be culled.
        glFrontFace(GL_CW);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // The ambient 0.25 stands for the layer's 0x40 of 0xFF, about 0.251.
        const float ambient[4] = {0.25f, 0.25f, 0.25f, 1}, white[4] = {1, 1, 1, 1}, grey[4] = {0.3f, 0.3f, 0.3f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
        glMatrixMode(GL_PROJECTION);
        D3DMATRIX clip = projection;
        // Direct3D clips depth to 0..w and GL to -w..w, so the depth column becomes 2z - w. Here
        // the terms 1/9 and -1/9 turn into 2/9 and -11/9: z = 1 gives -1 and z = 10 gives 1.
        for (int r = 0; r < 4; ++r)
            clip.m[r][2] = 2 * projection.m[r][2] - projection.m[r][3];
        // No transpose is needed: row-major storage for row vectors has the same memory order as
        // GL's column-major storage for column vectors.
        glLoadMatrixf(&clip.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&view.m[0][0]);
        // GL wants the direction towards the light, with w = 0, hence the negated signs. It is
        // transformed by the modelview matrix current at the glLightfv call, so the view must be
        // loaded before.
        const float direction[4] = {-0.4f, 0.5f, -1.0f, 0};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }

    void DrawGl()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // These are addresses in main memory, which GL takes as such only while no array buffer is
        // bound.
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &quad[0].x);
        glNormalPointer(GL_FLOAT, sizeof(Vertex), &quad[0].nx);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quad[0].u);
        for (int i = 0; i < kObjects; ++i) {
            glBindTexture(GL_TEXTURE_2D, glTextures[i & 1]);
            // glMultMatrixf applies its matrix to the vertices first, so this is world, then view,
            // as in Direct3D.
            glLoadMatrixf(&view.m[0][0]);
            glMultMatrixf(&worlds[i].m[0][0]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
};

// The benchmark functions get no argument of ours, so main hands them the scene here; it must be
// set before the benchmarks run.
Scene* g_scene = nullptr;

void BM_ThroughTheLayer(benchmark::State& state)
{
    g_scene->SetUpLayer();
    for (auto _ : state)
        g_scene->DrawLayer();
    // One item is one draw, so the reported item rate is draws per second.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ThroughTheLayer)->Unit(benchmark::kMillisecond);

// Runs after the layer's benchmark: it leaves GL state the layer would not know about.
void BM_PlainGl(benchmark::State& state)
{
    g_scene->SetUpGl();
    for (auto _ : state)
        g_scene->DrawGl();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainGl)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A name reported again overwrites its earlier time, so the last one counts.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Above 1 the layer is the slower one. The result is 0 if a command-line filter left one
    // benchmark out. Both use milliseconds, so the units cancel.
    double Ratio() const
    {
        const auto layer = times_.find("BM_ThroughTheLayer"), gl = times_.find("BM_PlainGl");
        if (layer == times_.end() || gl == times_.end() || gl->second <= 0)
            return 0;
        return layer->second / gl->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Built after Initialize has taken its flags from the command line, and before the first
    // benchmark, so no set-up of the scene is timed.
    Scene scene;
    g_scene = &scene;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("layer / plain GL time ratio: %.3f (%d lit, textured draws per frame)\n", reporter.Ratio(), kObjects);
    g_scene = nullptr;
    return 0;
}
