// A board for the tests of the game's operations: the game initialised over the small game tree, and
// helpers that place elements with kinds, bit fields and connection tags at fixed world positions (their
// 3D objects have no model, so the tags stay where the test puts them), select them and link tags.
#pragma once

#include <d3dx8math.h>

#include <cstring>
#include <vector>

#include "game/GameTree.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace game_board {

struct TagAt {
    const char* name;
    D3DXVECTOR3 at;
    D3DXVECTOR3 direction = D3DXVECTOR3(0, 0, 1);
};

class GameBoardTest : public game_tree::GameTreeTest {
protected:
    void SetUp() override
    {
        GameTreeTest::SetUp();
        game = &InitGame();
        level = game->m_pLevel;
        manager = App().m_pM3DOManager;
        world = manager->GetSceneWorld();
        ASSERT_NE(level->m_pElementsRoot, nullptr);
        ASSERT_NE(game->m_pSelection, nullptr);
    }

    // An element (BKS 1) of a kind with a bit field at (x, y), placed on the board or below a parent.
    MO* Element(const char* name, int kind, BYTE bits, float x = 0, float y = 0, MO* parent = nullptr)
    {
        MO* e = Part(parent ? parent : level->m_pElementsRoot, name);
        e->ID = kind;
        e->BKS = 1;
        e->VALB = bits;
        e->POS = D3DXVECTOR3(x, y, 0);
        e->m_vPosTarget = e->POS;
        return e;
    }
    MO* Part(MO* parent, const char* name)
    {
        MO* mo = world->CreateMO(name);
        parent->AddChild(mo);
        return mo;
    }
    // A 3D object without a model (it draws nothing and never overlaps).
    M3DObject* Object(MO* mo, const char* name = "part") { return mo->AddO(name, "Billboard", D3DXVECTOR3(0, 0, 0)); }
    // A 3D object of the MO holding these tags, typed by the game's tag types.
    std::vector<CTag*> Tags(MO* mo, const std::vector<TagAt>& specs)
    {
        M3DObject* o = Object(mo, "tags");
        o->m_nTagCount = static_cast<int>(specs.size());
        o->m_pTags = new CTag[specs.size()]{};
        std::vector<CTag*> tags;
        for (size_t i = 0; i < specs.size(); ++i) {
            CTag& t = o->m_pTags[i];
            std::snprintf(t.name, sizeof t.name, "%s", specs[i].name);
            t.index = static_cast<int>(i);
            t.owner = o;
            t.position = specs[i].at;
            t.direction = specs[i].direction;
            t.type = manager->GetTagTypes()->FindInName(specs[i].name);
            tags.push_back(&t);
        }
        return tags;
    }
    CTag* Tag(MO* mo, const char* name, float x, float y) { return Tags(mo, {{name, D3DXVECTOR3(x, y, 0)}})[0]; }
    // Moves an element into the selection, keeping its place.
    MO* Select(MO* e)
    {
        e->GetParent()->RemoveChild(e, 0);
        game->m_pSelection->AddChild(e);
        e->m_bRelativePosition = 1;
        e->POSREL = e->POS - game->m_pSelection->POS;
        e->SyncTarget();
        return e;
    }
    void Link(CTag* a, CTag* b)
    {
        a->connected = b;
        b->connected = a;
        level->m_nConnectionEnds += 2;
    }
    void CursorAt(float x, float y)
    {
        game->m_pCursor->POS = D3DXVECTOR3(x, y, 0);
        game->m_pCursor->m_vPosTarget = game->m_pCursor->POS;
    }

    CQORGame* game = nullptr;
    CQORLevel* level = nullptr;
    M3DOManager* manager = nullptr;
    M3DOMWorld* world = nullptr;
};

// The board with the game in an editor level of its own: no start screen, no lab game.
class EditorBoardTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        game->m_bStartScreen = 0;
        game->m_bLabGame = 0;
        game->m_bGameMode = 0;
    }
};

}  // namespace game_board
