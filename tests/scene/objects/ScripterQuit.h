// Reads the quit request that a scene script posts, through the message queue.
#pragma once

#include <windows.h>

namespace scripterquit {

// The exit code of a posted quit message (taking it off the queue), 0 when none was posted.
inline int Code()
{
    MSG msg;
    int code = 0;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT)
            code = static_cast<int>(msg.wParam);
    return code;
}

inline void Reset() { Code(); }

}  // namespace scripterquit
