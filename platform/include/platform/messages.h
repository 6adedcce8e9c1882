// Each thread's message queue, as far as code that watches for the user's keys uses it: messages
// are posted to the calling thread's queue and looked at (and optionally removed) in order.
// Windows are not modelled: every message belongs to no window.
#pragma once
#include <platform/types.h>

using HWND = void*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Appends a message to the calling thread's queue.
PLATFORM_API BOOL PostThreadMessageToSelfW(UINT message, WPARAM wParam, LPARAM lParam);
// The first message of the calling thread's queue whose number lies in [first, last] (both 0: any
// message), copied into `msg` and removed when `remove` holds PM_REMOVE; FALSE when there is none.
// The window argument is ignored.
PLATFORM_API BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
