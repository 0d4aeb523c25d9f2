/*
 * Numbers top-level windows and finds them again: the number is kept as a property on the window,
 * and a map leads from it back to the window. The map does not own the windows.
 */
#include "help/window_handles.h"

#include <QAction>
#include <QPointer>
#include <QWhatsThis>
#include <QWidget>
#include <map>

namespace meresszim {
namespace {

constexpr char kHandleProperty[] = "meresszimWindowHandle";

std::map<WindowHandle, QPointer<QWidget>>& Windows() {
  static std::map<WindowHandle, QPointer<QWidget>> windows;
  return windows;
}

}  // namespace

WindowHandle HandleOf(QWidget* widget) {
  if (widget == nullptr) return 0;
  QWidget* window = widget->window();
  QVariant known = window->property(kHandleProperty);
  if (known.isValid()) return known.toInt();
  static WindowHandle last = 0;
  WindowHandle handle = ++last;
  window->setProperty(kHandleProperty, handle);
  Windows()[handle] = window;
  // Only the number is captured, because the window is already being destroyed when the signal
  // arrives.
  QObject::connect(window, &QObject::destroyed, [handle] { Windows().erase(handle); });
  return handle;
}

QWidget* WindowOf(WindowHandle handle) {
  auto found = Windows().find(handle);
  return found == Windows().end() ? nullptr : found->second.data();
}

void DeleteSystemCommand(WindowHandle handle, std::uint32_t command) {
  QWidget* window = WindowOf(handle);
  if (window == nullptr) return;
  const QList<QAction*> actions = window->findChildren<QAction*>();
  for (QAction* action : actions) {
    QVariant marked = action->property(kSystemCommandProperty);
    // The list is a separate copy, so deleting an action, which also takes it out of its menus,
    // does not disturb the loop.
    if (marked.isValid() && marked.toUInt() == command) delete action;
  }
}

void EnterContextHelp(WindowHandle handle) {
  if (WindowOf(handle) != nullptr) QWhatsThis::enterWhatsThisMode();
}

}  // namespace meresszim
