#pragma once
// 32-bit window handles for our windows, so that the help class can be told which window
// calls it and can hand back the viewer window it used. Handles are given out on first
// request, are never 0 and are never reused; a handle whose window is gone resolves to
// nothing. Used on the user-interface thread only.

#include <cstdint>

class QWidget;

namespace meresszim {

using WindowHandle = std::int32_t;

// The handle of a widget's window, given out at the first request.
WindowHandle HandleOf(QWidget* widget);
// The window behind a handle; nullptr for 0, an unknown handle or a closed window.
QWidget* WindowOf(WindowHandle handle);

// Marks an action of a window's system menu with its command identifier.
inline constexpr char kSystemCommandProperty[] = "meresszimSystemCommand";

// Removes the command with that identifier from the system menu of the window behind a handle.
void DeleteSystemCommand(WindowHandle handle, std::uint32_t command);

// Puts the application into context-help mode when the handle names a window of ours.
void EnterContextHelp(WindowHandle handle);

}  // namespace meresszim
