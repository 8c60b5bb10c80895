// CFileChoice: what the file dialog tells its owner when the player has chosen a file: the full path of
// the file without its extension, the full path as the file is named on disk, and the folder it shows.
#pragma once

class CFileChoice {
public:
    virtual ~CFileChoice() = default;
    virtual const char* GetChosenPath() const = 0;
    virtual const char* GetChosenFile() const = 0;
    virtual const char* GetShownFolder() const = 0;
};
