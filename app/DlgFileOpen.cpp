// CDlgFileOpen: listing drives and folders through the platform's drive and file search, navigation,
// and building the chosen path.
#include "app/DlgFileOpen.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "engine/frame/NoltGame.h"
#include "engine/gui/NoltEdit.h"
#include "engine/gui/NoltListBox.h"

// Lets the user walk through drives and folders and turns the chosen name into a full path. Open
// fills the list through FillList, and double clicks come back through OnListNotify, which enters
// a drive or folder or passes a file to Choose. Choose stores m_ResultFile and m_ResultPath, hides
// the dialog and notifies the parent. m_Folder uses forward slashes and is empty while the drives
// are shown, when m_bDrives is true; FillList restores this pairing, so every change of m_Folder
// must be followed by a call to it.
NOLT_IMPLEMENT_CLASS(CDlgFileOpen, CDlgSkinWood);

namespace {

bool Exists(const std::string& path)
{
    WIN32_FIND_DATAA found;
    // The search finds files as well as folders, so true means only that something has this name.
    // The handle has to be closed after each successful search.
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// The text after the name's last ".", or null when it has none.
const char* ExtensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

}  // namespace

CDlgFileOpen::CDlgFileOpen()
{
    ModifyStyle(0, kStyleDraggable | kStyleModal);
    Hide();
}

CNoltListBox* CDlgFileOpen::List() const { return dynamic_cast<CNoltListBox*>(GetChildByID(kListID)); }

void CDlgFileOpen::SetChildText(int32_t id, const char* text)
{
    CNoltWnd* child = GetChildByID(id);
    if (CNoltEdit* edit = dynamic_cast<CNoltEdit*>(child))
        edit->SetEditText(text);
    else if (child)
        child->SetText(text);
}

void CDlgFileOpen::Open(const char* caption, const char* title, const char* folder, const char* fileName)
{
    SetChildText(kAcceptID, title ? title : "");
    SetText(caption ? caption : "");
    std::string path = folder ? folder : "";
    // Paths are built by adding "/" and a name, so slashes at the end are cut: "C:/data//" becomes
    // "C:/data". A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    m_Folder = path;
    FillList(path.empty() || !Exists(path));
    SetChildText(kNameID, fileName ? fileName : "");
    Show();
}

// "C:/games/data" shows "../data/"; a drive alone, "C:", shows "C:/"; the drive list shows no label.
void CDlgFileOpen::ShowLabel()
{
    std::string label = m_Folder;
    const size_t slash = label.rfind('/');
    if (slash != std::string::npos)
        label = label.substr(slash);
    if (!label.empty()) {
        if (label.find(':') == std::string::npos)
            label = ".." + label;
        label += "/";
    }
    SetChildText(kLabelID, label.c_str());
}

void CDlgFileOpen::FillList(bool drives)
{
    CNoltListBox* list = List();
    if (list)
        list->Clear();
    m_bDrives = drives;
    if (!drives)
        ListFolder();
    // Tests the member and not the parameter, because ListFolder sets m_bDrives when the folder
    // cannot be searched.
    if (m_bDrives) {
        m_Folder.clear();
        const DWORD mask = GetLogicalDrives();
        for (char letter = 'A'; letter <= 'Z' && list; ++letter) {
            // Bit 0 stands for A, bit 1 for B and so on: a mask of 12 has bits 2 and 3 set and
            // gives C and D.
            if (!(mask & (1u << (letter - 'A'))))
                continue;
            const char root[3] = {letter, ':', '\0'};
            char volume[256] = "";
            // A drive whose volume name cannot be read is still listed, only without a name, as
            // "(D:)".
            if (!GetVolumeInformationA(root, volume, sizeof volume, nullptr, nullptr, nullptr, nullptr, 0))
                volume[0] = '\0';
            if (GetDriveTypeA(root) != DRIVE_FIXED)
                continue;
            // OnListNotify takes the letter from the third character from the end, so the text has
            // to end in the form "(C:)".
            const std::string text = std::string(volume) + (volume[0] ? " " : "") + "(" + root + ")";
            list->AddItemTail(CListBoxItem{CNoltString(text.c_str()), kDrive, 0});
        }
    }
    ShowLabel();
    if (list)
        list->SelectFirst();
}

// A folder that cannot be searched is not listed under its name: the drives are shown instead, so that
// the folder field always names what the list shows.
void CDlgFileOpen::ListFolder()
{
    CNoltListBox* list = List();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((m_Folder + "/*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (m_pGame)
            m_pGame->GetLog()->Log(2, "CDlgFileOpen - the folder %s cannot be listed", m_Folder.c_str());
        // Only the flag is set here; FillList sees it on return and lists the drives.
        m_bDrives = true;
        return;
    }
    do {
        const char* name = found.cFileName;
        // "." is dropped, but ".." passes and is listed as "[..]", which EnterFolder takes as the
        // way up.
        if (std::strcmp(name, ".") == 0 || !list)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            list->AddItemTail(CListBoxItem{CNoltString(("[" + std::string(name) + "]").c_str()), kFolder, 0});
            continue;
        }
        if (m_Filter.empty()) {
            list->AddItemTail(CListBoxItem{CNoltString(name), kFile, 0});
            continue;
        }
        const char* extension = ExtensionOf(name);
        // The extension pointer lies inside the name, so the length of the stem follows from it:
        // in "lab.kve" it stands at 4, and 4 - 1 = 3 characters give "lab".
        if (extension && strcasecmp(extension, m_Filter.c_str()) == 0)
            list->AddItemTail(CListBoxItem{CNoltString(std::string(name, extension - 1 - name).c_str()), kFile, 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // A folder without a slash is a drive such as "C:". The root of a drive has no ".." entry, so
    // one is added by hand to lead back to the drives.
    if (list && m_Folder.find('/') == std::string::npos)
        list->AddItemTail(CListBoxItem{CNoltString("[..]"), kFolder, 0});
    if (list)
        list->SortItems(&CDlgFileOpen::CompareItems);
}

int CDlgFileOpen::CompareItems(const CListBoxItem& a, const CListBoxItem& b)
{
    // Items are grouped by kind first, and names are compared, without regard to case, only within
    // a kind.
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    const int order = strcasecmp(a.text.GetBuffer(), b.text.GetBuffer());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string CDlgFileOpen::RealName(const std::string& listed) const
{
    if (m_Filter.empty())
        return listed;
    WIN32_FIND_DATAA found;
    // The list shows names without their extension, so the real spelling, such as "lab.KVE", has
    // to be looked up again. "lab.*" can also find "lab.old.kve", which the comparison of the stem
    // rejects. The result stays empty when no file matches.
    HANDLE search = FindFirstFileA((m_Folder + "/" + listed + ".*").c_str(), &found);
    std::string real;
    for (bool more = search != INVALID_HANDLE_VALUE; more && real.empty(); more = FindNextFileA(search, &found)) {
        const char* extension = ExtensionOf(found.cFileName);
        const bool file = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (file && extension && strcasecmp(extension, m_Filter.c_str()) == 0 &&
            std::string(found.cFileName, extension - 1 - found.cFileName) == listed)
            real = found.cFileName;
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return real;
}

// Builds the result from the folder and the name; refused while the drives are shown, for a vanished
// file, and for a path longer than the system allows.
bool CDlgFileOpen::Choose(const std::string& name, bool typed)
{
    if (m_bDrives || name.empty())
        return false;
    // A typed name is taken as it is, without adding the filter's extension or asking whether the
    // file exists.
    const std::string real = typed ? name : RealName(name);
    if (real.empty())
        return false;
    const std::string file = m_Folder + "/" + real;
    std::vector<char> native(kMaxPath);
    const DWORD length = GetFullPathNameA(file.c_str(), static_cast<DWORD>(native.size()), native.data(), nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small, so
    // both cases are caught before the buffer is read.
    if (length == 0 || length >= native.size()) {
        if (m_pGame)
            m_pGame->GetLog()->Log(3, "CDlgFileOpen - the path %s is too long", file.c_str());
        return false;
    }
    m_ResultFile.assign(native.data(), length);
    // Cuts the dot and the extension off a listed file: with the filter "kve" 4 characters go, and
    // "C:/lab.kve" gives "C:/lab". For a typed name, or without a filter, both results are equal.
    const size_t cut = typed || m_Filter.empty() ? 0 : m_Filter.size() + 1;
    m_ResultPath = m_ResultFile.substr(0, m_ResultFile.size() - cut);
    // The results are stored and the dialog is hidden before the parent hears of it, so its
    // handler can read them at once.
    Hide();
    if (m_pParent)
        m_pParent->OnNotify(m_nID, 1);
    return true;
}

void CDlgFileOpen::OnNotify(int32_t id, int32_t code)
{
    if (code < 0)
        return;
    CNoltListBox* list = List();
    if (id == kAcceptID) {
        CNoltEdit* name = dynamic_cast<CNoltEdit*>(GetChildByID(kNameID));
        // The answer of Choose is not needed: a refused name simply leaves the dialog open.
        if (name)
            Choose(name->GetEditText().GetBuffer(), true);
    } else if (id == kCloseID) {
        Hide();
    } else if ((id == kUpID || id == kDownID) && list) {
        list->Scroll(id == kDownID);
    } else if (id == kListID) {
        OnListNotify(code);
    }
}

void CDlgFileOpen::OnListNotify(int32_t code)
{
    CNoltListBox* list = List();
    CListBoxItemPos selected = list ? list->GetSelectedItem() : nullptr;
    if (!selected)
        return;
    const CListBoxItem& item = list->GetItem(selected);
    // Copied because entering a drive or folder clears the list, and the item's own text with it.
    const std::string text = item.text.GetBuffer();
    if (code == kNotifyLbuttonDown && item.data1 == kFile) {
        SetChildText(kNameID, text.c_str());
    } else if (code == kNotifyDoubleClick) {
        if (item.data1 == kDrive && text.size() >= 3) {
            // In "DATA (C:)" the third character from the end is the C, which gives the folder
            // "C:".
            m_Folder = std::string(1, text[text.size() - 3]) + ":";
            FillList(false);
        } else if (item.data1 == kFolder) {
            EnterFolder(text);
        } else if (item.data1 == kFile) {
            Choose(text, false);
        }
    }
}

void CDlgFileOpen::EnterFolder(const std::string& text)
{
    if (text == "[..]") {
        const size_t slash = m_Folder.rfind('/');
        // "C:/games/data" becomes "C:/games"; "C:" has no slash and becomes empty, which brings
        // back the drives.
        m_Folder = slash == std::string::npos ? std::string() : m_Folder.substr(0, slash);
    } else if (text.size() >= 2) {
        const std::string inner = text.substr(1, text.size() - 2);
        // The 2 counts the slash and the closing zero. A folder that would make the path too long
        // is not entered, and the list and m_Folder stay as they were.
        if (m_Folder.size() + inner.size() + 2 >= kMaxPath)
            return;
        m_Folder += "/" + inner;
    }
    FillList(m_Folder.empty());
}
