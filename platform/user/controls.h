// What the dialog manager and the dialog controls (button, static, edit,
// list box) share inside platform/user. Nothing else includes this.
#pragma once

#include <string>
#include <vector>

#include "user/core.h"

namespace plat::user {

// Class names as the templates write them.
constexpr const char kDialogClass[] = "#32770";
constexpr const char kButtonClass[] = "button";
constexpr const char kStaticClass[] = "static";
constexpr const char kEditClass[] = "edit";
constexpr const char kListBoxClass[] = "listbox";

// Presses a button as the user would (check boxes and radio buttons change
// their state, then BN_CLICKED goes to the parent). The later interface's
// BM_CLICK, used here by the dialog manager for access letters and arrows.
constexpr UINT kButtonClick = 0x00F5;

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();

bool IsClass(const Window* w, const char* lowerName);
bool IsDialog(const Window* w);

// The look of a control: the 3-D look when its parent dialog has it.
bool Control3D(HWND control);

// Asks the parent for the control's colours (WM_CTLCOLOR), as every
// control does before it paints; never null. The DC's text and background
// colours are set by whoever answers.
HBRUSH ControlColor(HWND control, HDC dc, int ctlColorType);

// WM_COMMAND to the parent: the control's id, the control, the code.
void NotifyParent(HWND control, WORD code);

// The group of the child at `at` among `kids` (a window's children in
// order): from the last child at or before it with WS_GROUP up to, not
// including, the next child with WS_GROUP after it.
void GroupRange(const std::vector<HWND>& kids, size_t at, size_t* first, size_t* last);

// The dialog manager's view of its controls (dialog_navigation.cpp): one
// that is visible and enabled, a radio button, a dialog's children in order.
bool Usable(const Window* c);
bool IsRadioButton(const Window* c);
std::vector<HWND> ChildList(HWND dialog);

// A control took the focus: the dialog remembers it, and the default push
// button follows (a focused push button is the default while it has the
// focus, the template's default otherwise).
void DialogFocusChanged(HWND control);

// Controls that let the mouse through (statics, group boxes, and the dialog
// itself for clicks that land on a disabled control) hand a mouse message
// to the control beneath the point. True when someone took it.
bool PassMouseOn(HWND from, UINT message, WPARAM wParam, LPARAM lParam);

// Repaints a control now, unless a window it lies in is still to be
// painted (then the control paints after it, so the parent's background
// does not cover it again).
void RedrawControl(HWND control);

// The control's font: what WM_SETFONT gave it, else the system font.
HFONT FontOr(HFONT font);

// The inner ring of a sunken control's border (its own one-pixel frame):
// black at the top and left, the face colour at the bottom and right. The
// dialog draws the outer ring around it.
void PaintSunkenBorder(Window* w);

// A control's own state, made on its first message and freed with it.
template <class State>
State* ControlState(Window* w) {
    if (!w->control) {
        auto* s = new State();
        w->control = s;
        w->freeControl = [s] { delete s; };
    }
    return static_cast<State*>(w->control);
}

// WM_PAINT of a control: `paint` draws it all between BeginPaint and EndPaint.
inline LRESULT PaintControl(HWND hwnd, void (*paint)(HWND, HDC)) {
    return PaintWith(hwnd, [&](HDC dc) { paint(hwnd, dc); });
}

// The colours of a plain window's edit or list box (dialog_look.cpp).
HBRUSH PlainColor(HDC dc);

}  // namespace plat::user
