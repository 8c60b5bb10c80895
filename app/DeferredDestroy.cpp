// CDeferredDestroy: the queue of windows that closed themselves during input routing.
#include "app/DeferredDestroy.h"

#include <algorithm>
#include <vector>

#include "engine/gui/NoltWnd.h"

namespace {

std::vector<CNoltWnd*>& Queue()
{
    static std::vector<CNoltWnd*> queue;
    return queue;
}

bool Contains(const CNoltWnd* root, const CNoltWnd* window)
{
    for (; window; window = window->GetParent()) {
        if (window == root)
            return true;
    }
    return false;
}

}  // namespace

void CDeferredDestroy::Destroy(CNoltWnd* window)
{
    if (!window || IsPending(window))
        return;
    window->Hide();
    if (Contains(window, CNoltWnd::GetCapture()))
        CNoltWnd::SetCapture(nullptr);
    if (Contains(window, CNoltWnd::GetFocus()))
        CNoltWnd::SetFocus(nullptr);
    if (CNoltWnd* parent = window->GetParent()) {
        const POSITION node = parent->GetChildren().Find(window);
        parent->RemoveChildNode(node);
    }
    Queue().push_back(window);
}

// A window deleted here may queue no other; the loop still takes a copy so that it could.
void CDeferredDestroy::Flush()
{
    std::vector<CNoltWnd*> pending;
    pending.swap(Queue());
    for (CNoltWnd* window : pending)
        delete window;
}

bool CDeferredDestroy::IsPending(const CNoltWnd* window)
{
    const std::vector<CNoltWnd*>& queue = Queue();
    return std::find(queue.begin(), queue.end(), window) != queue.end();
}
