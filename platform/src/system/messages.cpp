#include <platform/guarded.h>
#include <platform/messages.h>

#include <deque>

namespace {

thread_local std::deque<MSG> t_queue;

}  // namespace

BOOL PostThreadMessageToSelfW(UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded(
      [&] {
        t_queue.push_back(MSG{nullptr, message, wParam, lParam, 0, POINT{0, 0}});
        return TRUE;
      },
      OnException<BOOL>{FALSE});
}

BOOL PeekMessageW(MSG* msg, HWND, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  bool any = first == 0 && last == 0;
  for (auto it = t_queue.begin(); it != t_queue.end(); ++it) {
    if (!any && (it->message < first || it->message > last)) continue;
    *msg = *it;
    if (remove & PM_REMOVE) t_queue.erase(it);
    return TRUE;
  }
  return FALSE;
}
