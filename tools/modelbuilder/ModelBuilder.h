// Turns a model description into the contents of a UKV1 file and writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Description.h"
#include "engine/render/ModelData.h"

// Builds every frame of every part, the tag matrices and the collision shapes (version 2, no weights).
bool BuildModel(const ModelDescription& desc, CModelData& out, std::string& error);

// The file image of |model|, in the layout of engine/render/ModelFormat.h.
std::vector<uint8_t> WriteModel(const CModelData& model);
