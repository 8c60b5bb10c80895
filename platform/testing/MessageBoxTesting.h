// Test control of message boxes: a hook that sees every box and gives its answer in place of the user.
#pragma once

#include "win32/messagebox.h"

namespace platform {
namespace testing {

// Called with the box's text, caption and type; its result is the box's answer. Null restores the normal
// boxes. A test that shows boxes installs a hook so that nothing waits for a user.
typedef int (*MessageBoxHook)(const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);

// The answer a box of this type gives when nobody is there to press a button: its default button.
int MessageBoxDefaultAnswer(UINT type);

}  // namespace testing
}  // namespace platform
