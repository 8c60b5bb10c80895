// The element catalogue: every element template of the game tree drawn alone, lit, standing on a wooden
// floor, into one labelled contact sheet (element_catalogue.png beside the game tree, build/<preset>/). Each cell
// must show its element: a template whose parts draw nothing fails with its name.
#include <gtest/gtest.h>

#include <d3d8.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "GameTree.h"
#include "engine/render/Camera.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "testing/D3DTesting.h"

namespace {

constexpr int kCell = 192;
constexpr uint32_t kBackground = 0xFF5A6878;

void ForEachO(MO* mo, const std::function<void(M3DObject*)>& visit)
{
    for (int i = 0; i < mo->GetOCount(); ++i)
        visit(mo->GetO(i));
    for (int c = 0; c < mo->GetChildCount(); ++c)
        ForEachO(mo->GetChild(c), visit);
}

void Bounds(MO* mo, D3DXVECTOR3& low, D3DXVECTOR3& high)
{
    low = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    high = -low;
    ForEachO(mo, [&](M3DObject* o) {
        D3DXVECTOR3 a(0, 0, 0), b(0, 0, 0);
        if (!o->GetModel() || !o->VISIBLE)
            return;
        o->GetBoundingBox(&a, &b);
        low = D3DXVECTOR3(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
        high = D3DXVECTOR3(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
    });
}

void SetLights(IDirect3DDevice8* device)
{
    D3DLIGHT8 sun = {};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {0.9f, 0.88f, 0.8f, 1};
    sun.Direction = D3DXVECTOR3(0.4f, -0.5f, 1.0f);  // the direction the shadow volumes are cast along
    device->SetLight(0, &sun);
    device->LightEnable(0, TRUE);
    D3DLIGHT8 fill = {};
    fill.Type = D3DLIGHT_DIRECTIONAL;
    fill.Diffuse = {0.25f, 0.28f, 0.35f, 1};
    fill.Direction = D3DXVECTOR3(-0.6f, -0.2f, 0.3f);
    device->SetLight(1, &fill);
    device->LightEnable(1, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF505050);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
}

RgbaImage ToImage(const std::vector<uint32_t>& argb, int width, int height)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        image.pixels[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
        image.pixels[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        image.pixels[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() : m_Tree(kCell) {}

    // The template drawn on the floor, seen from the front, a little from above and from the right, with
    // the stencil shadows the scene casts; without a template the floor alone at the last m_Camera.
    RgbaImage Draw(MO* element)
    {
        M3DOMWorld* scene = m_Tree.Manager().GetSceneWorld();
        MO* clone = element ? m_Tree.Manager().CloneMO(element, scene) : nullptr;
        if (clone) {
            scene->GetRoot()->AddChild(clone);
            scene->Update();
            D3DXVECTOR3 low, high;
            Bounds(clone, low, high);
            clone->POS = D3DXVECTOR3(0, -low.y, 0);
            scene->Update();
            Bounds(clone, low, high);
            const D3DXVECTOR3 centre = (low + high) * 0.5f;
            const float size = std::max({high.x - low.x, high.y - low.y, 0.6f * (high.z - low.z), 0.1f});
            m_Camera.SetPosition(centre + D3DXVECTOR3(0.5f * size, 0.55f * size, -2.1f * size));
            m_Camera.SetTarget(centre);
        }
        IDirect3DDevice8* device = m_Tree.Renderer().GetDevice();
        m_Camera.Apply(&m_Tree.Renderer());
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
        device->BeginScene();
        SetLights(device);
        m_pFloor->GetO(0)->Render(0, 0.0);
        if (clone) {
            ForEachO(clone, [](M3DObject* o) {
                if (o->VISIBLE)
                    o->Render(0, 0.0);
            });
            scene->GetObjectList()->RenderShadowVolumes();
            DarkenShadows(device);
        }
        device->EndScene();
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(device, &width, &height);
        if (clone)
            scene->GetRoot()->RemoveChild(clone, 1);
        return ToImage(pixels, width, height);
    }

    // Where the shadow volumes left the stencil above zero, the picture is darkened.
    void DarkenShadows(IDirect3DDevice8* device)
    {
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_STENCILREF, 1);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, nullptr);
        m_Tree.Renderer().DrawQuad2D(D3DXVECTOR3(0, 0, 0), kCell, kCell, 0x70000000, 0, 0, 1, 1);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Tree.Load(error)) << error;
        M3DOMWorld* scene = m_Tree.Manager().GetSceneWorld();
        CGfxResource* plane = m_Tree.Gfx().GetOrLoad("data/models/test_plane.ukv", CGfxResource::kModel);
        ASSERT_NE(plane, nullptr);
        m_pFloor = scene->CreateMO("mo_catalogue_floor");
        scene->GetRoot()->AddChild(m_pFloor);
        M3DObject* floor = m_pFloor->AddO("to_catalogue_floor", "data/models/test_plane.ukv", D3DXVECTOR3(0, 0, 0));
        ASSERT_NE(floor, nullptr);
        floor->m_pShader = m_Tree.Shaders().FindShader("plank");
        floor->m_bCastsShadow = 0;
        // The desk and the rest of the game scene stay out of the picture and cast no shadow into it.
        for (int i = 0; i < scene->GetObjectList()->GetCount(); ++i)
            scene->GetObjectList()->GetAt(i)->m_bCastsShadow = 0;
        m_Tree.Renderer().SetCamera(&m_Camera);
    }

    GameTree m_Tree;
    CCamera m_Camera{0, 0, -2, 0, 0, 0, 1, 0.02f, 60, 2, 0.6f, 1.0f, 0};
    MO* m_pFloor = nullptr;
};

TEST_F(CatalogueTest, EveryElementTemplateDrawsIntoTheContactSheet)
{
    CContactSheet sheet(kCell, 7);
    M3DOMWorld* templates = m_Tree.Manager().GetTemplateWorld();
    int drawn = 0;
    for (int i = 0; i < templates->GetRoot()->GetChildCount(); ++i) {
        MO* element = templates->GetRoot()->GetChild(i);
        int parts = 0;
        ForEachO(element, [&](M3DObject*) { ++parts; });
        // Fuzes are drawn by the game along their keys; they have no parts of their own to show.
        const bool background = std::strncmp(element->NAME, "tmo_background_", 15) == 0;
        if ((element->BKS != 1 && !background) || parts == 0)
            continue;
        const RgbaImage image = Draw(element);
        const RgbaImage floorAlone = Draw(nullptr);
        ASSERT_EQ(image.width, kCell);
        ASSERT_EQ(floorAlone.pixels.size(), image.pixels.size());
        // The element is what differs from the floor drawn alone from the same m_Camera.
        int shown = 0;
        for (size_t p = 0; p < image.pixels.size(); ++p)
            shown += std::abs(image.pixels[p] - floorAlone.pixels[p]) > 24;
        EXPECT_GT(shown, kCell * kCell / 20) << element->NAME << " draws nothing";
        const std::string label =
            std::string(element->NAME) + (element->ID ? " (" + std::to_string(element->ID) + ")" : "");
        sheet.Add(image, label);
        ++drawn;
    }
    EXPECT_GT(drawn, 90) << "the 78 kinds, the connectors and the backgrounds";
    const std::string path = (std::filesystem::path(NOLT_GAME_TREE).parent_path() / "element_catalogue.png").string();
    EXPECT_TRUE(WritePng(path, sheet.Build())) << path;
}

}  // namespace

namespace {

// The game scene as the game's camera sees it at start (eye 12.8 in front of the origin, 30 degrees
// field of view, 4:3, squeezed into a square picture): game_scene.png beside the game tree. Every part of the scene
// must lie in the picture.
TEST(GameSceneTest, TheSceneObjectsAreLaidOutInTheGamesView)
{
    constexpr int kSize = 512;
    GameTree tree(kSize);
    std::string error;
    ASSERT_TRUE(tree.Load(error)) << error;
    M3DOMWorld* scene = tree.Manager().GetSceneWorld();
    scene->Update();
    CCamera camera(0, 0, -12.8f, 0, 0, 0, 1, 0.1f, 1000, 40, 0.5235988f, 1.3333334f, 0);
    camera.SetTarget(D3DXVECTOR3(0, 0, 0));
    tree.Renderer().SetCamera(&camera);
    IDirect3DDevice8* device = tree.Renderer().GetDevice();
    camera.Apply(&tree.Renderer());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0);
    device->BeginScene();
    SetLights(device);
    int parts = 0;
    ForEachO(scene->GetRoot(), [&](M3DObject* o) {
        if (!o->VISIBLE || !o->GetModel())
            return;
        ++parts;
        o->Render(0, 0.0);
        D3DXVECTOR3 low(0, 0, 0), high(0, 0, 0);
        o->GetBoundingBox(&low, &high);
        EXPECT_TRUE(std::fabs(low.x) < 5.0f && std::fabs(high.x) < 5.0f && std::fabs(low.y) < 3.8f &&
                    std::fabs(high.y) < 3.8f)
            << o->m_szName << " lies outside the view";
    });
    device->EndScene();
    EXPECT_GT(parts, 20);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(device, &width, &height);
    const std::string path = (std::filesystem::path(NOLT_GAME_TREE).parent_path() / "game_scene.png").string();
    EXPECT_TRUE(WritePng(path, ToImage(pixels, width, height))) << path;
}

}  // namespace
