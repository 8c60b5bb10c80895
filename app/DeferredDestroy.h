// CDeferredDestroy: windows that close themselves while one of their own controls is still handling an
// input event. Such a window is hidden and unlinked from its parent at once (so it takes no further
// input and is no longer among the parent's children), and deleted only when Flush runs, after the
// input routing of the frame has returned.
#pragma once

class CNoltWnd;

class CDeferredDestroy {
public:
    // Hides the window (giving up its modal state and handing back the saved focus), takes away the mouse
    // capture when it lies in the window, unlinks it from its parent and queues it for deletion. A window
    // already queued is not queued twice.
    static void Destroy(CNoltWnd* window);
    // Deletes every queued window; called by the desktop's Update and at shut-down.
    static void Flush();
    // True while the window waits for its deletion.
    static bool IsPending(const CNoltWnd* window);
};
