// Keyboard layout and character translation.
#pragma once

#include "win32/types.h"
