// The shipped game tree checked for what the dialogs, the skin and the board look up around an experiment:
// every string key resolves to its own entry (no shorter name found first inside it), the texts the skin
// draws through the table a second time stay as they are, every graphics resource of the three graphics
// scripts exists, the nine layouts carry the child IDs of the classes their dialogs cast to, and each
// digit script of the flip counters adds one digit of three frame-animated parts. A missing piece fails
// with its name.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameTree.h"
#include "TestFiles.h"
#include "engine/core/PointerList.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Model.h"
#include "engine/render/Shader.h"
#include "engine/script/StringTable.h"
#include "engine/script/ValueScript.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// Keys the game logic and the dialogs pass to the table themselves (the layouts' names are read from the
// layouts, the hover hints from the scene).
const char* const kCodeKeys[] = {
    // messages of the level, the lab store and the commands
    "task_solved", "loaded", "saved", "experiment_reset", "no_goal_defined", "could_not_be_load", "experiment_deleted",
    "successfully_imported", "importing_failed", "successfully_exported", "exporting_failed", "new_lab_created",
    "changing_lab_forbidden", "lab_saved", "fixed_cable", "fixed_belt", "fixed_rope",
    // questions and their captions
    "want_to_leave_your_lab_q", "want_to_exit_q", "exit_q", "want_to_save_experiment_as_q", "save_experiment_as",
    "new_experiment_name_q", "rename", "already_exsists_overwrite_q", "name_already_exsists", "already_exsists",
    "experiment_named", "clearing_q", "clearing_experiement_q", "want_to_delete_level_q", "delete_experiement_q",
    "Importing_experiment", "Import", "Exporting_experiment", "Export", "Yes", "No", "OK", "Cancel",
    // the level-done dialog and the certificate
    "Own_solution", "Spoiler", "level_done_0", "level_done_1", "level_done_2", "certificate_common_1",
    "certificate_common_2", "certificate_status_trainee",
    // the options' choices and the walls and gravities of the level properties
    "off", "on", "low", "high", "bilinear", "trilinear", "anisotropic", "hardware", "software", "Game_music_1",
    "Game_music_2", "Game_music_3", "CD", "normal", "shuffle", "Brick", "Sandstone", "Scale_paper", "Wall_paper",
    "Metal", "Granite", "Cork", "Bathroom", "Dungeon", "Ingrain", "Marble", "Moon", "Space", "Metal3", "Earth", "None",
    // the credits page
    "credits_title", "credits_game", "credits_graphics", "credits_tests", "credits_physics", "credits_platform",
    "credits_images", "credits_audio", "credits_lettering", "credits_thanks"};

// Keys whose texts end up as window texts or captions that the skin looks up once more when it draws them
// (a layout's names stay keys and are looked up once).
const char* const kDrawnAgain[] = {"Own_solution",
                                   "Spoiler",
                                   "level_done_0",
                                   "level_done_1",
                                   "level_done_2",
                                   "exit_q",
                                   "want_to_exit_q",
                                   "save_experiment_as",
                                   "rename",
                                   "clearing_q",
                                   "want_to_delete_level_q",
                                   "delete_experiement_q",
                                   "Importing_experiment",
                                   "Exporting_experiment",
                                   "Yes",
                                   "No",
                                   "Cancel",
                                   "off",
                                   "on",
                                   "low",
                                   "high",
                                   "bilinear",
                                   "trilinear",
                                   "anisotropic",
                                   "hardware",
                                   "software",
                                   "Game_music_1",
                                   "Game_music_2",
                                   "Game_music_3",
                                   "CD",
                                   "normal",
                                   "shuffle"};

// Each name is both a file under scripts/gui and a key of Children(); a layout added here needs an
// entry there too, or the at() in the layout test throws.
const char* const kLayouts[] = {"optionmenu", "creditsmenu",   "chooselevel", "labchoose", "fileopen",
                                "memobox",    "levelproperty", "leveldone",   "startlevel"};

// A child a dialog finds by its ID, and the classes it may be of (empty: any class).
struct ChildNeed {
    int id;
    std::vector<std::string> classes;
};

const std::vector<std::string> kPush = {"CBtnMessageBox", "CNoltButton"};
const std::vector<std::string> kScroll = {"CBtnScroll", "CBtnMessageBox"};
const std::vector<std::string> kList = {"CListBoxLevelChoose"};
const std::vector<std::string> kMemo = {"CMemo"};
const std::vector<std::string> kChoice = {"CBtnChoose"};
// An empty list still demands that the child exists; it just leaves the class open. All of the
// option menu's IDs are checked this way.
const std::vector<std::string> kAny = {};

const std::map<std::string, std::vector<ChildNeed>>& Children()
{
    // Built on the first call, which comes from a running test, so the class lists above are
    // already filled when they are copied in.
    static const std::map<std::string, std::vector<ChildNeed>> children = {
        {"optionmenu", {{1, kAny},  {2, kAny},  {3, kAny},  {4, kAny},  {5, kAny},  {6, kAny},  {7, kAny},  {8, kAny},
                        {9, kAny},  {10, kAny}, {11, kAny}, {12, kAny}, {40, kAny}, {41, kAny}, {42, kAny}, {43, kAny},
                        {44, kAny}, {45, kAny}, {46, kAny}, {47, kAny}, {71, kAny}, {75, kAny}}},
        {"creditsmenu", {{1, kPush}, {2, kPush}}},
        {"chooselevel",
         {{1, kPush},
          {2, kPush},
          {3, kList},
          {4, kScroll},
          {5, kScroll},
          {6, kPush},
          {7, kPush},
          {8, kPush},
          {9, kPush},
          {10, kPush},
          {11, kPush},
          {12, kPush}}},
        {"labchoose", {{1, kPush}, {2, kPush}, {3, kList}, {4, kScroll}, {5, kScroll}}},
        {"startlevel", {{1, kPush}, {2, kPush}, {3, kList}, {4, kScroll}, {5, kScroll}}},
        {"fileopen",
         {{1, kPush},
          {2, kPush},
          {5, {"CStaticText"}},
          {6, kScroll},
          {7, kScroll},
          {8, kList},
          {10, {"CEditSkinWood", "CEditString"}}}},
        {"memobox", {{1, kPush}, {2, kMemo}, {3, kScroll}, {4, kScroll}}},
        {"levelproperty",
         {{1, kPush},
          {2, kMemo},
          {3, kScroll},
          {4, kScroll},
          {5, {"CEditNumber"}},
          {6, {"CEditString", "CEditSkinWood"}},
          {7, kChoice},
          {13, kChoice}}},
        {"leveldone", {{1, kPush}, {2, kPush}, {3, kPush}, {4, {"CStaticText"}}, {5, kPush}}},
    };
    return children;
}

// One section of a layout file. Values the file leaves out arrive as the defaults ReadLayout
// passes: empty strings, ID -1 and a size of zero, which the layout test then reports.
struct LayoutSection {
    std::string name;
    std::string className;
    std::string text;
    int id;
    float w, h;
};

std::vector<LayoutSection> ReadLayout(const std::string& path)
{
    // Sections keep their file order, which the layout test relies on: the first is the dialog,
    // the rest are its children. A file that fails to load gives an empty list and no failure of
    // its own, so callers that care must check for it.
    std::vector<LayoutSection> sections;
    CPointerList scripts(1);
    if (FAILED(CValueScript::LoadAll(path.c_str(), &scripts)))
        return sections;
    for (POSITION p = scripts.GetHeadPosition(); p;) {
        CValueScript* s = static_cast<CValueScript*>(scripts.GetNext(p));
        // The strings are copied into the section here, before the script they came from is
        // deleted. A section without an ID gets -1, and a fractional ID would lose its fraction in
        // the cast.
        sections.push_back({s->GetName().GetBuffer(), s->GetString("Class", "").GetBuffer(),
                            s->GetString("Name", "").GetBuffer(), static_cast<int>(s->GetFloat("ID", -1.0f)),
                            s->GetFloat("RectW", 0.0f), s->GetFloat("RectH", 0.0f)});
        delete s;
    }
    // The list still holds the pointers just deleted, so it is emptied before it goes out of
    // scope.
    scripts.RemoveAll();
    return sections;
}

std::string LayoutPath(const std::string& layout) { return "scripts/gui/" + layout + ".vsc"; }

// The scroll buttons' glyphs are drawn as written.
bool IsGlyph(const std::string& text) { return text == "+" || text == "-"; }

// The keys, then the names (captions and labels) of the nine layouts.
std::vector<std::string> WithLayoutNames(const char* const* first, const char* const* last)
{
    // The layouts are read from disk on each call, so the working folder must be the game tree. A
    // name used by several layouts is listed several times, which merely repeats its check, and a
    // layout that does not load adds nothing.
    std::vector<std::string> keys(first, last);
    for (const char* layout : kLayouts)
        for (const LayoutSection& section : ReadLayout(LayoutPath(layout)))
            if (!section.text.empty() && !IsGlyph(section.text))
                keys.push_back(section.text);
    return keys;
}

// Every test gets a fresh fixture and so a full load of the tree. m_Tree comes first among the
// members because its constructor switches the working folder, which the relative paths used in
// SetUp and in the tests need. m_Table answers lookups as the game would, while m_Names lets
// Resolve say which entry got in the way.
class GuiContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // scene world and the string table as loaded.
        ASSERT_TRUE(m_Tree.Load(error)) << error;
        ASSERT_GT(m_Table.Load(GameTree::kStringTable), 0);
        m_Names = GameTree::StringEntryNames();
    }

    // Empty when the key finds its own entry; else what is wrong.
    std::string Resolve(const std::string& key) const
    {
        // The first entry in file order whose name occurs anywhere in the key decides, so the
        // order of the table matters. If "on" stood above "level_done_0", the key "level_done_0"
        // would stop at "on", which is inside "done", and be reported; with the longer name first
        // it resolves. The same name twice does no harm here.
        for (const std::string& name : m_Names)
            if (key.find(name) != std::string::npos)
                return name == key ? "" : "\"" + key + "\" finds the shorter entry \"" + name + "\" first";
        return "no entry \"" + key + "\"";
    }

    // The names of what the player can point at on the board: its buttons, the context menu's badges and the
    // part counter.
    std::vector<std::string> HoverNames()
    {
        // This name is in the result even if neither root below exists, so an incomplete scene
        // gives a short list, not an empty one. The callers guard against that with minimum
        // counts.
        std::vector<std::string> names = {"mo_element_count"};
        M3DOMWorld* scene = m_Tree.Manager().GetSceneWorld();
        // An explicit stack walks both trees from the roots down. Names are not made unique:
        // elements sharing a name, or one root lying under the other, give repeats.
        std::vector<MO*> open;
        for (const char* root : {"mo_game", "mo_gui_menu_context"})
            if (MO* mo = scene->FindMO(root))
                open.push_back(mo);
        while (!open.empty()) {
            MO* mo = open.back();
            open.pop_back();
            // Direct children of the context menu count as badges whatever their BKS value;
            // anything deeper has to qualify by BKS. The parent is tested first because a root may
            // have none.
            const bool badge = mo->GetParent() && std::strcmp(mo->GetParent()->NAME, "mo_gui_menu_context") == 0;
            if (mo->BKS == 5 || badge)
                names.push_back(mo->NAME);
            // Children are followed even when the element itself was not listed, so buttons nested
            // under plain parts are still found.
            for (int c = 0; c < mo->GetChildCount(); ++c)
                open.push_back(mo->GetChild(c));
        }
        return names;
    }

    GameTree m_Tree;
    CStringTable m_Table;
    std::vector<std::string> m_Names;
};

TEST_F(GuiContentTest, EveryKeyTheGameLooksUpFindsItsOwnEntry)
{
    // Three sources are joined: the keys written in the code, the captions and labels of the
    // layouts, and the names hovered over on the board.
    std::vector<std::string> keys = WithLayoutNames(std::begin(kCodeKeys), std::end(kCodeKeys));
    const std::vector<std::string> hover = HoverNames();
    // Without this floor a missing root would leave almost nothing to check and the test would
    // pass.
    EXPECT_GE(hover.size(), 30u) << "the board's buttons";
    keys.insert(keys.end(), hover.begin(), hover.end());
    for (const std::string& key : keys) {
        const std::string wrong = Resolve(key);
        EXPECT_TRUE(wrong.empty()) << wrong;
    }
    // These two must have no entry, which is why WithLayoutNames leaves them out of the keys that
    // need one.
    for (const char* glyph : {"+", "-"})
        EXPECT_EQ(m_Table.Lookup(glyph), nullptr) << glyph << " is drawn as written";
}

TEST_F(GuiContentTest, TextsTheSkinLooksUpAgainStayAsTheyAre)
{
    const std::vector<std::string> keys(std::begin(kDrawnAgain), std::end(kDrawnAgain));
    for (const std::string& key : keys) {
        const char* text = m_Table.Lookup(key.c_str());
        // Fatal, since a null text could be neither looked up again nor compared. The check below
        // is not, so one run lists all the texts that change.
        ASSERT_NE(text, nullptr) << key;
        const char* again = m_Table.Lookup(text);
        // Two outcomes are fine: the text matches no entry and gives null, or it leads to an entry
        // with the same wording. The contents are compared, not the pointers, because equal
        // wording may come from a different entry.
        EXPECT_TRUE(!again || std::strcmp(again, text) == 0)
            << key << ": \"" << text << "\" is drawn as \"" << again << "\"";
    }
}

TEST_F(GuiContentTest, EveryGraphicsResourceTheDrawersUseIsThere)
{
    struct Script {
        const char* path;
        std::vector<const char*> textures;
        std::vector<const char*> fonts;
    };
    // The names are grouped by the script that has to supply them; the same name in another script
    // does not count.
    const Script scripts[] = {
        {"scripts/gfx/loading.vsc", {"TEXTURE_LOADING", "TEXTURE_GEAR_BIG", "TEXTURE_GEAR_SMALL"}, {}},
        {"scripts/gfx/gui.vsc",
         {"FONT_MENU_TEXTURE",
          "MOUSE_POINTER_TEXTURE",
          "TEXTURE_GUI_TOP_BKGND",
          "TEXTURE_GUI_BORDER_TOP",
          "TEXTURE_GUI_BORDER_BOTTOM",
          "TEXTURE_GUI_BORDER_LEFT",
          "TEXTURE_GUI_BORDER_RIGHT",
          "TEXTURE_GUI_TOP_LEFT",
          "TEXTURE_GUI_TOP_RIGHT",
          "TEXTURE_GUI_CAPTION",
          "TEXTURE_GUI_CAPTION_MIDDLE",
          "TEXTURE_GUI_CONTROL_BORDER",
          "TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H",
          "TEXTURE_GUI_CONTROL_BLUE",
          "TEXTURE_GUI_BUTTON",
          "TEXTURE_GUI_BUTTON_MIDDLE",
          "TEXTURE_GUI_BUTTON_PRESSED",
          "TEXTURE_GUI_BUTTON_PRESSED_MIDDLE",
          "TEXTURE_GUI_BOX_BORDER_CORNERS",
          "TEXTURE_GUI_BOX_BORDER_H",
          "TEXTURE_GUI_BOX_BORDER_V"},
         {"FONT_MENU_FONT"}},
        {"scripts/gfx/gfx.vsc", {"data/textures/light_glow.tga"}, {}},
    };
    for (const Script& script : scripts) {
        // A new handler for each script keeps a resource loaded by an earlier script, or by the
        // fixture's own handler, from hiding one that is missing here. It needs the renderer
        // before it can load textures.
        CGfxHandler handler;
        handler.Init(&m_Tree.Renderer());
        // This asks for S_OK exactly, so another success code such as S_FALSE fails here although
        // GameTree::Load would accept it.
        ASSERT_EQ(handler.LoadScript(script.path, nullptr), S_OK) << script.path;
        for (const char* name : script.textures) {
            CGfxResource* r = handler.FindByName(name);
            // Finding the name is not enough: a resource that is listed but holds no texture fails
            // as well.
            EXPECT_TRUE(r && r->GetTexture()) << script.path << ": texture " << name;
        }
        for (const char* name : script.fonts) {
            CGfxResource* r = handler.FindByName(name);
            EXPECT_TRUE(r && r->GetFont()) << script.path << ": font " << name;
        }
        handler.Clear();
    }
}

TEST_F(GuiContentTest, EveryLayoutHasTheChildrenItsDialogFindsByID)
{
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        const std::vector<LayoutSection> sections = ReadLayout(LayoutPath(layout));
        ASSERT_FALSE(sections.empty()) << LayoutPath(layout) << " does not load";
        // Section 0 is the dialog itself. It supplies size and caption and takes no part in the ID
        // checks, and a missing RectW or RectH reads as 0 and fails here.
        EXPECT_GE(sections[0].w, 84.0f) << layout << ": the dialog's width";
        EXPECT_GE(sections[0].h, 84.0f) << layout << ": the dialog's height";
        EXPECT_FALSE(sections[0].text.empty()) << layout << ": the caption";
        std::map<int, std::string> classes;
        int highest = -1;
        for (size_t i = 1; i < sections.size(); ++i) {
            const LayoutSection& s = sections[i];
            EXPECT_GE(s.id, 0) << layout << ": section " << s.name << " has no ID";
            EXPECT_FALSE(s.className.empty()) << layout << ": section " << s.name << " has no class";
            // On a repeated ID emplace leaves the first class in the map, so the class check
            // further down judges the first child that had the ID.
            EXPECT_TRUE(classes.emplace(s.id, s.className).second) << layout << ": ID " << s.id << " repeats";
            highest = std::max(highest, s.id);
        }
        // The level-done dialog's question box takes the ID after the last child's.
        if (std::strcmp(layout, "leveldone") == 0) {
            // With the children in the order 1, 2, 3, 5, 4 the last ID is 4 and the box would take
            // 5, which is already in use. With 5 at the end it takes 6, which is free.
            EXPECT_EQ(sections.back().id, highest) << layout << ": the highest ID stands last";
        }
        for (const ChildNeed& need : Children().at(layout)) {
            auto it = classes.find(need.id);
            if (it == classes.end()) {
                // Recorded without ending the loop, so one run names all the children a layout
                // lacks.
                ADD_FAILURE() << layout << ": no child " << need.id;
                continue;
            }
            // An empty class list starts out as fitting and the loop below has nothing to add;
            // otherwise one matching class is enough.
            bool fits = need.classes.empty();
            for (const std::string& c : need.classes)
                fits = fits || c == it->second;
            EXPECT_TRUE(fits) << layout << ": child " << need.id << " is a " << it->second;
        }
    }
    // The credits dialog has to hold far more text, so it is held to larger minimums than the 84
    // by 84 asked of each layout above.
    const std::vector<LayoutSection> credits = ReadLayout(LayoutPath("creditsmenu"));
    ASSERT_FALSE(credits.empty());
    EXPECT_GE(credits[0].w, 780.0f) << "the credit columns";
    EXPECT_GE(credits[0].h, 600.0f) << "the credit lines";
}

TEST_F(GuiContentTest, EachDigitScriptAddsOneDigitOfThreeAnimatedParts)
{
    MO* carrier = m_Tree.Manager().GetSceneWorld()->FindMO("mo_highscore");
    ASSERT_NE(carrier, nullptr);
    // The digits stay on the carrier from one script to the next, so the child count is taken
    // afresh each round. Starting from 2 children, the first script must make 3 and its digit is
    // child 2; the next must make 4 and its digit is child 3.
    for (const char* script : {"scripts/elements/FlipCounterNumber_small.fsc",
                               "scripts/elements/FlipCounterNumber_r.fsc", "scripts/elements/FlipCounterNumber.fsc"}) {
        SCOPED_TRACE(script);
        const int before = carrier->GetChildCount();
        m_Tree.Manager().GetScripter()->LoadFile(carrier, script, nullptr, 0);
        // Judged by the child count, as the result of LoadFile is not looked at. It is fatal
        // because GetChild(before) is valid only if a child was added.
        ASSERT_EQ(carrier->GetChildCount(), before + 1) << script << " adds one digit";
        MO* digit = carrier->GetChild(before);
        ASSERT_GE(digit->GetOCount(), 3) << script << ": upper half, lower half and leaf";
        for (int i = 0; i < 3; ++i) {
            M3DObject* part = digit->GetO(i);
            CModel* model = part->GetModel();
            ASSERT_NE(model, nullptr) << script << ": part " << i;
            // At least ten frames are needed, one for each digit from 0 to 9; more are allowed.
            EXPECT_GE(model->GetFrameCount(), 10u) << script << ": part " << i << " shows the ten digits";
            EXPECT_NE(part->m_pShader, nullptr) << script << ": part " << i;
        }
    }
    // The text covers the whole log since the tree was opened, so an ERROR written while SetUp
    // loaded the scripts fails this test too.
    EXPECT_EQ(m_Tree.LogText().find("ERROR"), std::string::npos) << m_Tree.LogText();
}

// The picture on a part: the texture of its material's first stage, or null.
IDirect3DTexture8* Picture(MO* mo)
{
    // Only the first object, its first pass and that pass's first stage are looked at. A null
    // element, or one without objects, shader, passes or stages, gives null, so callers need no
    // checks of their own.
    CShader* shader = mo && mo->GetOCount() > 0 ? mo->GetO(0)->m_pShader : nullptr;
    if (!shader || shader->GetPasses().GetCount() == 0)
        return nullptr;
    const CShaderPass& pass = shader->GetPasses().GetAt(shader->GetPasses().GetHeadPosition());
    return pass.m_Stages.GetCount() ? pass.m_Stages.GetAt(pass.m_Stages.GetHeadPosition()).m_pTexture : nullptr;
}

TEST_F(GuiContentTest, EveryButtonAndShelfTabShowsItsOwnSymbolAndTheGravityPanelHasItsDial)
{
    M3DOMWorld* scene = m_Tree.Manager().GetSceneWorld();
    // Maps each picture to the first name that showed it. Pictures are told apart by texture
    // pointer, so two buttons clash when they share one texture object, not when two separate
    // textures look alike.
    std::map<IDirect3DTexture8*, std::string> shown;
    // The desk's two faces show the same options button; every other button, and every tab of the shelf,
    // has a picture of its own.
    std::set<std::string> seen;
    for (const std::string& name : HoverNames()) {
        // Skips the part counter, names beginning with "mo_switch", and names already handled. A
        // repeated name would be looked up again and could be reported for sharing a picture with
        // itself.
        if (name == "mo_element_count" || name.find("mo_switch") == 0 || !seen.insert(name).second)
            continue;
        MO* button = scene->FindMO(name.c_str());
        ASSERT_NE(button, nullptr) << name;
        IDirect3DTexture8* picture = Picture(button);
        EXPECT_NE(picture, nullptr) << name << " has no picture";
        if (!picture)
            continue;
        // If the picture is already in the map, emplace changes nothing and it.first points to the
        // earlier entry, whose name goes into the message.
        auto it = shown.emplace(picture, name);
        // Names starting with "mo_button_exit" may share a picture among themselves; one of them
        // sharing with any other button still fails.
        const bool sameDoor = name.find("mo_button_exit") == 0 && it.first->second.find("mo_button_exit") == 0;
        EXPECT_TRUE(it.second || sameDoor) << name << " shows the picture of " << it.first->second;
    }
    // Counts different pictures, not names, so the exit buttons sharing one add a single entry. It
    // also catches a scene in which too few buttons were found for the loop to mean anything.
    EXPECT_GE(shown.size(), 29u) << "desk buttons, scroll buttons, context badges and the nine shelf tabs";
    MO* panel = scene->FindMO("tmo_element_bars_oscillator");
    ASSERT_NE(panel, nullptr);
    // Fatal, because the next line takes the first object without asking whether there is one.
    ASSERT_GE(panel->GetOCount(), 1) << "the gravity dial takes the experiment's gravity material";
    EXPECT_NE(panel->GetO(0)->GetModel(), nullptr);
    MO* certificate = scene->FindMO("mo_certificate");
    ASSERT_NE(certificate, nullptr);
    EXPECT_NE(Picture(certificate), nullptr) << "the certificate's parchment";
}

}  // namespace
