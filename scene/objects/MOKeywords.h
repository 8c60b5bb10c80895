// The integer keywords of an MO in a scene text, shared by the reader and the writer: a keyword added
// here is read and written alike.
#pragma once

#include "scene/objects/MO.h"

struct MOIntKeyword {
    const char* keyword;
    int MO::*field;
    int unwritten;        // the writer leaves the line out while the field holds this value
    const char* missing;  // the reader's log text when the value is missing
};

inline const MOIntKeyword kMOIntKeywords[] = {
    {"ID", &MO::ID, 0, "while getting ID!"},
    {"BKS", &MO::BKS, 0, "while getting 3D Value!"},
    {"VALN", &MO::VALN, 0, "while getting int Value!"},
    {"GOAL", &MO::GOAL, 0, "while getting a Goal value"},
    {"COUNT", &MO::COUNT, 1, "while getting a count value"},
    {"TAGSNAP", &MO::TAGSNAP, 0, "while getting a snap value"},
    {"CONNECTED_TO", &MO::CONNECTED_TO, -1, "while getting a connected ID value"},
    {"FIXED", &MO::FIXED, 0, "while getting a FIXED value"},
    {"UNLOCKED", &MO::UNLOCKED, 0, "while getting a UNLOCKED value"},
};
