// CDlgFileOpen: the game's own file dialog for importing and exporting experiments. It lists the fixed
// drives, or the folders and files of one folder (files filtered by extension and shown without it),
// shows the folder in a label and takes a file name in a field. When the player picks or types a name it
// builds the path, tells its parent (the desktop) OnNotify(its ID, 1) and hides.
#pragma once

#include <string>

#include "app/DlgSkinWood.h"
#include "app/FileChoice.h"

class CNoltListBox;
struct CListBoxItem;

class CDlgFileOpen : public CDlgSkinWood, public CFileChoice {
    NOLT_DECLARE_CLASS(CDlgFileOpen)

public:
    static constexpr int32_t kAcceptID = 1;
    static constexpr int32_t kCloseID = 2;
    static constexpr int32_t kLabelID = 5;
    static constexpr int32_t kUpID = 6;
    static constexpr int32_t kDownID = 7;
    static constexpr int32_t kListID = 8;
    static constexpr int32_t kNameID = 10;
    // The first data word of a list item.
    static constexpr intptr_t kDrive = 0;
    static constexpr intptr_t kFolder = 1;
    static constexpr intptr_t kFile = 2;
    // The longest path the dialog builds, terminator included (the system's limit).
    static constexpr size_t kMaxPath = 4096;

    CDlgFileOpen();

    void Open(const char* caption, const char* title, const char* folder, const char* fileName);
    void SetFilter(const char* extension) { m_Filter = extension ? extension : ""; }
    // Lists the drives, or the folder; a folder that cannot be listed shows the drives instead.
    void FillList(bool drives);
    void OnNotify(int32_t id, int32_t code) override;
    static int CompareItems(const CListBoxItem& a, const CListBoxItem& b);

    // The chosen file as a native path without the filter's extension (the importer and exporter add
    // it), the file as it is on disk, and the folder shown (empty while the drives are shown).
    const char* GetChosenPath() const override { return m_ResultPath.c_str(); }
    const char* GetChosenFile() const override { return m_ResultFile.c_str(); }
    const char* GetShownFolder() const override { return m_Folder.c_str(); }
    bool IsShowingDrives() const { return m_bDrives; }

private:
    CNoltListBox* List() const;
    void SetChildText(int32_t id, const char* text);
    void ShowLabel();
    void ListFolder();
    void OnListNotify(int32_t code);
    void EnterFolder(const std::string& text);
    // The name on disk of a listed file: with a filter, the file whose name before its extension is the
    // listed text; empty when it is gone.
    std::string RealName(const std::string& listed) const;
    bool Choose(const std::string& name, bool typed);

    std::string m_Folder;
    std::string m_ResultPath;
    std::string m_ResultFile;
    std::string m_Filter;
    bool m_bDrives = true;
};
