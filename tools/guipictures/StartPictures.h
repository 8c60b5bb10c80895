// The labelled pictures of the start screen: the title board, the slate of the lab's name and the seven
// paper notes, each written as NAME.png into a folder.
#pragma once

#include <string>

// The board and slate lettering in boardFont, the notes in handFont; false when a file cannot be written.
bool PaintStartPictures(const char* boardFont, const char* handFont, const std::string& dir);
