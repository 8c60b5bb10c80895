// Window classes, windows, messages and the cursor.
#pragma once

#include "win32/types.h"
