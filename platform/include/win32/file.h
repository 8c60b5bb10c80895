// Files, file mapping, directory listing and the drive list.
#pragma once

#include "win32/types.h"
