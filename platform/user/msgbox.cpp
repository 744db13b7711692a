// Message boxes: MessageBox and the window that shows one.
//
// The box is a captioned modal window centred on the screen: an icon, the
// text wrapped beside it, and a row of push buttons that the box draws and
// runs itself (it needs no dialog controls). While it is open its owner is
// disabled; a system-modal box disables every other window.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

// Built-in like the dialog class, but a class of its own: message boxes do
// not depend on the dialog manager.
const char kClass[] = "#32770:MessageBox";

constexpr int kMargin = 16;
constexpr int kButtonGap = 12;
constexpr int kMinButtonWidth = 72;

struct Button {
    int id;
    const char* text;
    RECT rect{};  // client coordinates
};

struct Box {
    std::string text;
    std::string shown;      // the text as the box shows it: long words broken, cut to fit
    std::vector<Button> buttons;
    int focus = 0;          // the focused button, which is also the default one
    int pressed = -1;       // held by the mouse
    bool pressedShown = false;
    bool spaceDown = false; // Space held on the focused button
    int escape = 0;         // what Escape and Close answer; 0: they do nothing
    int result = 0;
    HICON icon;
    RECT iconRect{};
    RECT textRect{};
    UINT textFormat = 0;
};

Box* BoxOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return w ? static_cast<Box*>(w->control) : nullptr;
}

// A 16-bit push button, as the button control draws one.
void DrawButton(HDC dc, const Button& b, bool isDefault, bool focused, bool pressed) {
    RECT r = PaintPushFace(dc, b.rect, isDefault, pressed);
    RECT t = r;
    if (pressed) OffsetRect(&t, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, b.text, -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (focused) {
        // The dotted focus mark around the label.
        std::string label = StripPrefix(b.text);
        SIZE sz{};
        GetTextExtentPoint(dc, label.c_str(), (int)label.size(), &sz);
        int cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
        RECT f{cx - sz.cx / 2 - 3, cy - sz.cy / 2 - 1, cx + (sz.cx + 1) / 2 + 3, cy + (sz.cy + 1) / 2 + 1};
        IntersectRect(&f, &f, &r);
        DrawFocusRect(dc, &f);
    }
}

void PaintBox(HWND hwnd, HDC dc, Box& box) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, SystemFont());
    if (box.icon) DrawIcon(dc, box.iconRect.left, box.iconRect.top, box.icon);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT tr = box.textRect;
    DrawText(dc, box.shown.c_str(), (int)box.shown.size(), &tr, box.textFormat);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        bool pressed = ((int)i == box.pressed && box.pressedShown) || ((int)i == box.focus && box.spaceDown);
        DrawButton(dc, box.buttons[i], (int)i == box.focus, (int)i == box.focus, pressed);
    }
    SelectObject(dc, oldFont);
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int ButtonAt(Box& box, POINT p) {
    for (size_t i = 0; i < box.buttons.size(); ++i)
        if (PtInRect(&box.buttons[i].rect, p)) return (int)i;
    return -1;
}

void MoveFocus(HWND hwnd, Box& box, int step) {
    int n = (int)box.buttons.size();
    if (n == 0) return;
    box.focus = (box.focus + step + n) % n;
    box.spaceDown = false;
    Redraw(hwnd);
}

LRESULT MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* box = BoxOf(hwnd);
    if (!box) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            return PaintWith(hwnd, [&](HDC dc) { PaintBox(hwnd, dc, *box); });
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATE:
            if (wParam != WA_INACTIVE) SetFocus(hwnd);
            return 0;
        case WM_CLOSE:
            if (box->escape) box->result = box->escape;
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            UINT vk = wParam;
            bool alt = message == WM_SYSKEYDOWN;
            if (!alt) {
                switch (vk) {
                    case VK_RETURN:
                        if (!box->buttons.empty()) box->result = box->buttons[box->focus].id;
                        return 0;
                    case VK_ESCAPE:
                        if (box->escape) box->result = box->escape;
                        return 0;
                    case VK_TAB:
                        MoveFocus(hwnd, *box, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
                        return 0;
                    case VK_LEFT:
                    case VK_UP:
                        MoveFocus(hwnd, *box, -1);
                        return 0;
                    case VK_RIGHT:
                    case VK_DOWN:
                        MoveFocus(hwnd, *box, 1);
                        return 0;
                    case VK_SPACE:
                        if (!box->spaceDown) {
                            box->spaceDown = true;
                            Redraw(hwnd);
                        }
                        return 0;
                }
            }
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
                for (const Button& b : box->buttons) {
                    if (AccessLetter(b.text) == (char)vk) {
                        box->result = b.id;
                        return 0;
                    }
                }
                return 0;
            }
            if (alt) break;  // Alt+F4 and the rest go to the default procedure
            return 0;
        }
        case WM_KEYUP:
            if (wParam == VK_SPACE && box->spaceDown) {
                box->spaceDown = false;
                if (!box->buttons.empty()) box->result = box->buttons[box->focus].id;
                Redraw(hwnd);
            }
            return 0;
        case WM_CHAR:
            return 0;
        case WM_SYSCHAR:
            if (wParam == ' ') break;  // Alt+Space: the box's window menu
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int i = ButtonAt(*box, MAKEPOINT(lParam));
            if (i < 0) return 0;
            box->focus = i;
            box->pressed = i;
            box->pressedShown = true;
            box->spaceDown = false;
            SetCapture(hwnd);
            Redraw(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (box->pressed >= 0) {
                bool over = ButtonAt(*box, MAKEPOINT(lParam)) == box->pressed;
                if (over != box->pressedShown) {
                    box->pressedShown = over;
                    Redraw(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (box->pressed >= 0) {
                int i = box->pressed;
                bool over = ButtonAt(*box, MAKEPOINT(lParam)) == i;
                box->pressed = -1;
                box->pressedShown = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                if (over) box->result = box->buttons[i].id;
                Redraw(hwnd);
            }
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void AddButtons(Box& box, UINT type) {
    static const Button ok{IDOK, "OK"}, cancel{IDCANCEL, "Cancel"}, abort{IDABORT, "&Abort"},
        retry{IDRETRY, "&Retry"}, ignore{IDIGNORE, "&Ignore"}, yes{IDYES, "&Yes"}, no{IDNO, "&No"};
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: box.buttons = {ok, cancel}; break;
        case MB_ABORTRETRYIGNORE: box.buttons = {abort, retry, ignore}; break;
        case MB_YESNOCANCEL: box.buttons = {yes, no, cancel}; break;
        case MB_YESNO: box.buttons = {yes, no}; break;
        case MB_RETRYCANCEL: box.buttons = {retry, cancel}; break;
        default: box.buttons = {ok}; break;
    }
    for (const Button& b : box.buttons)
        if (b.id == IDCANCEL) box.escape = IDCANCEL;
    if (box.buttons.size() == 1) box.escape = box.buttons[0].id;
    int def = (type >> 8) & 0x3;  // MB_DEFBUTTON1..3
    box.focus = std::min(def, (int)box.buttons.size() - 1);
}

HICON IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return LoadIcon(HINSTANCE(), IDI_HAND);
        case MB_ICONQUESTION: return LoadIcon(HINSTANCE(), IDI_QUESTION);
        case MB_ICONEXCLAMATION: return LoadIcon(HINSTANCE(), IDI_EXCLAMATION);
        case MB_ICONASTERISK: return LoadIcon(HINSTANCE(), IDI_ASTERISK);
    }
    return HICON();
}

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;
const char kEllipsis[] = "...";

int TextHeight(HDC dc, const std::string& text, int width) {
    RECT r{0, 0, width, 0};
    DrawText(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return r.bottom - r.top;
}

// A word wider than the text can be is broken where the width ends, so
// that no line runs past the box.
std::string BreakLongWords(HDC dc, const std::string& text, int width) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(" \t\r\n", i);
        if (end == std::string::npos) end = text.size();
        // The system font is a bitmap font without kerning: a word's width
        // is the sum of its characters' widths.
        int lineW = 0;
        for (size_t k = i; k < end; ++k) {
            SIZE sz{};
            GetTextExtentPoint(dc, text.c_str() + k, 1, &sz);
            if (k > i && lineW + sz.cx > width) {
                out += '\n';
                lineW = 0;
            }
            out += text[k];
            lineW += sz.cx;
        }
        if (end < text.size()) out += text[end];
        i = end + 1;
    }
    return out;
}

// The longest beginning of `text` that, with an ellipsis after it, wraps
// into `maxHeight`; cut at a word's end where one is near.
std::string CutToFit(HDC dc, const std::string& text, int width, int maxHeight) {
    auto shown = [&](size_t n) {
        std::string t = text.substr(0, n);
        while (!t.empty() && isspace((unsigned char)t.back())) t.pop_back();
        return t + kEllipsis;
    };
    size_t lo = 0, hi = text.size();  // shown(lo) fits (or lo is 0)
    while (lo < hi) {
        size_t mid = lo + (hi - lo + 1) / 2;
        if (TextHeight(dc, shown(mid), width) <= maxHeight) lo = mid;
        else hi = mid - 1;
    }
    size_t space = text.find_last_of(" \t\r\n", lo);
    if (space != std::string::npos && space > 0 && lo - space < 24 && lo < text.size() &&
        !isspace((unsigned char)text[lo]))
        lo = space;
    return shown(lo);
}

// Places the icon, the text and the buttons; returns the client size. The
// box fits the screen: the text wraps at about five eighths of the screen,
// wider when it would be too tall, and past what the whole screen holds it
// is cut with an ellipsis, so the buttons are always on the screen.
SIZE LayoutBox(Box& box, const char* caption) {
    HDC dc = CreateCompatibleDC(HDC());
    HGDIOBJ oldFont = SelectObject(dc, SystemFont());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
    int screenW = GetSystemMetrics(SM_CXSCREEN);
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kBoxStyle, FALSE, kBoxExStyle);
    int maxClientW = screenW - (frame.right - frame.left);
    int maxClientH = screenH - (frame.bottom - frame.top);

    int buttonW = kMinButtonWidth;
    for (const Button& b : box.buttons) {
        std::string label = StripPrefix(b.text);
        SIZE sz{};
        GetTextExtentPoint(dc, label.c_str(), (int)label.size(), &sz);
        buttonW = std::max(buttonW, (int)sz.cx + 24);
    }
    int buttonH = lineHeight + 10;
    int n = (int)box.buttons.size();
    int rowW = n * buttonW + (n - 1) * kButtonGap;

    int textLeft = box.icon ? kMargin + kIconSize + kMargin : kMargin + 8;
    int textRightGap = kMargin + (box.icon ? 0 : 8);
    int widest = std::max(120, maxClientW - textLeft - textRightGap);
    int maxText = std::min(widest, std::max(120, screenW * 5 / 8 - textLeft - kMargin));
    // Everything but the text: the margins and the button row.
    int chrome = kMargin + kMargin + buttonH + kMargin - 4;
    int maxTextH = std::max(lineHeight, (maxClientH - chrome) / lineHeight * lineHeight);

    box.shown = BreakLongWords(dc, box.text, maxText);
    if (TextHeight(dc, box.shown, maxText) > maxTextH) {
        maxText = widest;
        box.shown = BreakLongWords(dc, box.text, maxText);
        if (TextHeight(dc, box.shown, maxText) > maxTextH) box.shown = CutToFit(dc, box.shown, maxText, maxTextH);
    }
    RECT tr{0, 0, maxText, 0};
    DrawText(dc, box.shown.c_str(), (int)box.shown.size(), &tr,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    int textW = std::min(maxText, std::max(0, (int)(tr.right - tr.left)));
    int textH = std::min(maxTextH, std::max(lineHeight, (int)(tr.bottom - tr.top)));

    SIZE capSz{};
    std::string cap = caption ? caption : "";
    GetTextExtentPoint(dc, cap.c_str(), (int)cap.size(), &capSz);
    SelectObject(dc, oldFont);
    DeleteDC(dc);

    int contentH = box.icon ? std::max(kIconSize, textH) : textH;
    int width = std::max({textLeft + textW + textRightGap, rowW + 2 * kMargin,
                          (int)capSz.cx + 2 * kCaptionHeight + 16});
    width = std::min(width, maxClientW);
    int top = kMargin;
    if (box.icon) {
        box.iconRect = RECT{kMargin, top + (contentH - kIconSize) / 2, kMargin + kIconSize,
                            top + (contentH - kIconSize) / 2 + kIconSize};
    }
    // With an icon the text stands left-aligned beside it; without one the
    // text is centred, as a short message reads best.
    int ty = top + (contentH - textH) / 2;
    if (box.icon) {
        box.textRect = RECT{textLeft, ty, textLeft + textW, ty + textH};
        box.textFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT;
    } else {
        box.textRect = RECT{kMargin, ty, width - kMargin, ty + textH};
        box.textFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CENTER;
    }
    int by = top + contentH + kMargin;
    int bx = (width - rowW) / 2;
    for (Button& b : box.buttons) {
        b.rect = RECT{bx, by, bx + buttonW, by + buttonH};
        bx += buttonW + kButtonGap;
    }
    return SIZE{width, by + buttonH + kMargin - 4};
}

}  // namespace

void plat::user::RegisterMessageBoxClass() {
    RegisterBuiltinClass(kClass, MessageBoxProc, CS_GLOBALCLASS | CS_SAVEBITS);
}

// The box does not beep: programs call MessageBeep themselves before a box
// when they want the sound.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Box box;
    box.text = text ? text : "";
    box.icon = IconFor(type);
    AddButtons(box, type);
    const char* title = caption ? caption : "Error";
    SIZE client = LayoutBox(box, title);

    DWORD style = kBoxStyle;
    DWORD exStyle = kBoxExStyle;
    bool systemModal = (type & MB_SYSTEMMODAL) != 0;
    if (systemModal) exStyle |= WS_EX_TOPMOST;
    RECT r{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;

    Window* ownerWindow = TopLevelOf(Get(owner));
    HWND ownerTop = ownerWindow ? ownerWindow->hwnd : HWND();
    HWND hwnd = CreateWindowEx(exStyle, kClass, title, style, std::max(0, x), std::max(0, y), w, h,
                               ownerTop, HMENU(), HINSTANCE(), nullptr);
    Window* win = Get(hwnd);
    if (!win) return 0;
    win->control = &box;
    win->dumpExtra = [hwnd](std::string& json) {
        Box* b = BoxOf(hwnd);
        if (!b) return;
        json += ",\"message\":";
        json += JsonString(b->text);
        if (b->shown != b->text) {
            // What the box could show of a text too long for the screen.
            json += ",\"shown\":";
            json += JsonString(b->shown);
        }
        json += ",\"buttons\":[";
        for (size_t i = 0; i < b->buttons.size(); ++i) {
            if (i) json += ',';
            json += JsonString(StripPrefix(b->buttons[i].text));
        }
        json += "],\"default\":";
        json += JsonString(b->buttons.empty() ? "" : StripPrefix(b->buttons[b->focus].text));
        // Where the buttons are on the screen, for scripts that click them.
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        json += ",\"buttonRects\":[";
        for (size_t i = 0; i < b->buttons.size(); ++i) {
            const RECT& br = b->buttons[i].rect;
            if (i) json += ',';
            json += "[" + std::to_string(br.left + o.x) + "," + std::to_string(br.top + o.y) + "," +
                    std::to_string(br.right + o.x) + "," + std::to_string(br.bottom + o.y) + "]";
        }
        json += "]";
    };
    // Without Escape (Yes/No, Abort/Retry/Ignore) the window menu's Close is gray.
    if (!box.escape)
        if (HMENU sys = GetSystemMenu(hwnd, FALSE)) EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

    // Modality: the owner, or for a system-modal box (or a task-modal one
    // without an owner) every other window, is disabled while the box is open.
    HWND previousFocus = GetFocus();  // before disabling takes it away
    std::vector<HWND> disabled;
    if (systemModal || ((type & MB_TASKMODAL) && !ownerTop)) {
        for (HWND t : TopLevelWindows())
            if (t != hwnd && IsWindowEnabled(t)) disabled.push_back(t);
    } else if (ownerTop && IsWindowEnabled(ownerTop)) {
        disabled.push_back(ownerTop);
    }
    for (HWND t : disabled) EnableWindow(t, FALSE);

    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    UpdateWindow(hwnd);

    ModalLoop([&] { return box.result != 0 || !IsWindow(hwnd); });

    // The owner comes back before the box goes, so that it is the window
    // that becomes active again.
    for (HWND t : disabled)
        if (IsWindow(t)) EnableWindow(t, TRUE);
    int result = box.result;
    if (Window* still = Get(hwnd)) {
        still->control = nullptr;
        still->dumpExtra = nullptr;
        if (GetCapture() == hwnd) ReleaseCapture();
        DestroyWindow(hwnd);
    }
    if (ownerTop && IsWindow(ownerTop) && GetActiveWindow() != ownerTop) SetActiveWindow(ownerTop);
    if (previousFocus && IsWindow(previousFocus)) {
        Window* pf = TopLevelOf(Get(previousFocus));
        if (pf && pf->hwnd == GetActiveWindow()) SetFocus(previousFocus);
    }
    // Closed by the program ending (WM_QUIT): the answer of Escape, if any.
    return result ? result : box.escape;
}
