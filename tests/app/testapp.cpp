// A small program for the end-to-end tests: a window whose look and whose
// window text show what input reached it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Turns each input under test into a short text that can be read from outside as the window's
// title and seen in its client area. MainProc formats the message, Record keeps the text in
// g_last, and Paint draws it beside fixed shapes and a strip that grows with the timer. WinMain
// reads the command line, then makes the brushes and the font before the window that paints with
// them. Closing the window posts the exit code chosen on the command line, which ends the message
// loop.
constexpr UINT kTitleString = 1;
constexpr UINT kTimer = 1;
constexpr UINT kTickMs = 100;
constexpr UINT kBarId = 100;
// Both item numbers lie below 0xF000, where the system's own SC_ commands begin. They differ only
// in their low four bits, so WM_SYSCOMMAND must compare them unmasked.
constexpr UINT kFirstItem = 201;
constexpr UINT kSecondItem = 202;

const char kClassName[] = "TestAppWindow";

HINSTANCE g_instance;
HWND g_main;
HWND g_bar;
HFONT g_bold;
HBRUSH g_red, g_blue, g_green;
int g_exitCode = 0;
int g_ticks = 0;
char g_last[256] = "ready";
// Gathers the typed characters over the whole run, up to 127; nothing empties it.
char g_typed[128] = "";
// True while g_last ends in a scroll gesture that is still going on, so that the next scroll
// message is appended to it.
bool g_inHscroll = false;

// Cuts the text to 255 characters. The source must not be g_last itself, because memcpy does not
// allow overlap.
void Record(const char* text) {
    size_t n = std::min(std::strlen(text), sizeof g_last - 1);
    std::memcpy(g_last, text, n);
    g_last[n] = 0;
    // Any other input breaks off a scroll gesture; RecordHscroll sets the flag again after calling
    // here.
    g_inHscroll = false;
    SetWindowText(g_main, g_last);
    // The background is erased as well, since Paint draws text transparently and the old line
    // would show through.
    InvalidateRect(g_main, nullptr, TRUE);
}

// Joins the messages of one gesture into one text. A click on the right arrow, code 1 and then
// code 8, gives "hscroll 1 0 7; 8 0 7" if the high word is 7.
void RecordHscroll(WPARAM code, LPARAM lParam) {
    char one[64];
    std::snprintf(one, sizeof one, "%u %u %u", unsigned(code), unsigned(LOWORD(lParam)),
                  unsigned(HIWORD(lParam)));
    char text[sizeof g_last + 72];
    // The 3 covers "; " and the final zero. When the joined text would not fit, a fresh "hscroll"
    // text replaces the old one.
    if (g_inHscroll && std::strlen(g_last) + std::strlen(one) + 3 < sizeof g_last)
        std::snprintf(text, sizeof text, "%s; %s", g_last, one);
    else
        std::snprintf(text, sizeof text, "hscroll %s", one);
    Record(text);
    g_inHscroll = code != SB_ENDSCROLL;  // each gesture ends with SB_ENDSCROLL
}

// A scroll bar control does not move its own thumb, so the new position is worked out and set
// here. SB_ENDSCROLL takes the default branch and changes nothing.
void Scroll(WPARAM code, LPARAM lParam) {
    int pos = GetScrollPos(g_bar, SB_CTL);
    switch (code) {
        case SB_LINELEFT: pos -= 1; break;
        case SB_LINERIGHT: pos += 1; break;
        case SB_PAGELEFT: pos -= 10; break;
        case SB_PAGERIGHT: pos += 10; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = LOWORD(lParam); break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = 100; break;
        default: return;
    }
    // Keeps the position in the bar's range: a page right from 95 gives 105, which becomes 100.
    if (pos < 0) pos = 0;
    if (pos > 100) pos = 100;
    SetScrollPos(g_bar, SB_CTL, pos, TRUE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT filled{10, 10, 110, 60};
    FillRect(dc, &filled, g_red);
    RECT framed{120, 10, 220, 60};
    FrameRect(dc, &framed, g_blue);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, g_bold);
    TextOut(dc, 10, 70, "Hello", 5);
    // The bold font is used for "Hello" alone; putting the old one back also leaves g_bold free to
    // be deleted later.
    SelectObject(dc, old);
    TextOut(dc, 10, 100, g_last, int(std::strlen(g_last)));
    // Two pixels a tick: 40 ticks give 80, and from tick 150 on the strip stays at 300, the width
    // that WM_TIMER invalidates.
    int strip = g_ticks > 150 ? 300 : g_ticks * 2;
    if (strip > 0) {
        RECT r{10, 130, 10 + strip, 140};
        FillRect(dc, &r, g_green);
    }
    EndPaint(hwnd, &ps);
}

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    char text[160];
    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_TIMER: {
            ++g_ticks;
            RECT strip{10, 130, 310, 140};
            // No erasing is needed, because the strip only grows and is painted over itself.
            InvalidateRect(hwnd, &strip, FALSE);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            POINT p = MAKEPOINT(lParam);
            std::snprintf(text, sizeof text, "click %d %d", p.x, p.y);
            Record(text);
            return 0;
        }
        case WM_RBUTTONUP: {
            // The box runs its own message loop, so ticks and painting go on while it waits. The
            // text is recorded only after the answer: 1 for OK, 2 for Cancel.
            int result = MessageBox(hwnd, "Box text", "TestApp box", MB_OKCANCEL);
            std::snprintf(text, sizeof text, "messagebox %d", result);
            Record(text);
            return 0;
        }
        case WM_CHAR: {
            unsigned char c = static_cast<unsigned char>(wParam);
            // Control characters are reported by number and not gathered: Enter gives "char 13",
            // and Backspace gives "char 8" without shortening g_typed.
            if (c >= 32) {
                size_t n = std::strlen(g_typed);
                if (n + 1 < sizeof g_typed) {
                    g_typed[n] = char(c);
                    g_typed[n + 1] = 0;
                }
                std::snprintf(text, sizeof text, "typed %s", g_typed);
            } else {
                std::snprintf(text, sizeof text, "char %u", unsigned(c));
            }
            Record(text);
            return 0;
        }
        case WM_SYSCOMMAND:
            std::snprintf(text, sizeof text, "syscommand %u", unsigned(wParam));
            Record(text);
            // The program's own items end here; system commands must go on to DefWindowProc, or
            // moving and closing would stop working.
            if (wParam == kFirstItem || wParam == kSecondItem) return 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_HSCROLL:
            RecordHscroll(wParam, lParam);
            Scroll(wParam, lParam);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            // Does no harm when "/notimer" left the timer unset.
            KillTimer(hwnd, kTimer);
            PostQuitMessage(g_exitCode);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool g_timer = true;

// "/exit N": the code to end with; "/notimer": no timer (a truly idle
// program).
void ParseCommandLine(const char* line) {
    const char* p = std::strstr(line, "/exit ");
    // The 6 skips "/exit " with its blank; atoi gives 0 when no number follows.
    if (p) g_exitCode = std::atoi(p + 6);
    if (std::strstr(line, "/notimer")) g_timer = false;
}

const ResString kStrings[] = {{kTitleString, "TestApp"}};

// The picture is 32 rows of 32 characters, two rows to a source line. Each letter is a key of
// kIconPalette; the dot has no entry there.
const char* const kIconRows[] = {
    "................................", "................................",
    "..RRRRRRRRRRRRRRRRRRRRRRRRRRRR..", "..RRRRRRRRRRRRRRRRRRRRRRRRRRRR..",
    "..RR........................RR..", "..RR........................RR..",
    "..RR...BBBBBBBBBBBBBBBBBB...RR..", "..RR...BBBBBBBBBBBBBBBBBB...RR..",
    "..RR...BB..............BB...RR..", "..RR...BB..............BB...RR..",
    "..RR...BB....GGGGGG....BB...RR..", "..RR...BB....GGGGGG....BB...RR..",
    "..RR...BB....GGGGGG....BB...RR..", "..RR...BB....GGGGGG....BB...RR..",
    "..RR...BB....GGGGGG....BB...RR..", "..RR...BB....GGGGGG....BB...RR..",
    "..RR...BB....GGGGGG....BB...RR..", "..RR...BB....GGGGGG....BB...RR..",
    "..RR...BB....GGGGGG....BB...RR..", "..RR...BB....GGGGGG....BB...RR..",
    "..RR...BB..............BB...RR..", "..RR...BB..............BB...RR..",
    "..RR...BBBBBBBBBBBBBBBBBB...RR..", "..RR...BBBBBBBBBBBBBBBBBB...RR..",
    "..RR........................RR..", "..RR........................RR..",
    "..RRRRRRRRRRRRRRRRRRRRRRRRRRRR..", "..RRRRRRRRRRRRRRRRRRRRRRRRRRRR..",
    "................................", "................................",
    "................................", "................................",
};
const ResPaletteEntry kIconPalette[] = {
    {'R', RGB(255, 0, 0)}, {'B', RGB(0, 0, 255)}, {'G', RGB(0, 160, 0)}};

}  // namespace

RESOURCES(testapp) {
    AddStringTable(kStrings, std::size(kStrings));
    AddIconResource("TESTICON", ResPicture{32, 32, kIconRows, kIconPalette, std::size(kIconPalette)});
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    g_instance = instance;
    ParseCommandLine(commandLine);
    char title[64];
    if (!LoadString(instance, kTitleString, title, sizeof title)) return 1;
    // Must come before CreateWindow, which takes g_last as the first title: "TestApp ready", with
    // " (second copy)" added when another instance runs.
    std::snprintf(g_last, sizeof g_last, "%s ready%s", title, previous ? " (second copy)" : "");

    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "TESTICON");
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    if (!RegisterClass(&wc)) return 1;

    g_red = CreateSolidBrush(RGB(255, 0, 0));
    g_blue = CreateSolidBrush(RGB(0, 0, 255));
    g_green = CreateSolidBrush(RGB(0, 160, 0));
    g_bold = CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "");

    g_main = CreateWindow(kClassName, g_last, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                          20, 20, 400, 300, HWND(), HMENU(), instance, nullptr);
    if (!g_main) return 2;

    HMENU system = GetSystemMenu(g_main, FALSE);
    HMENU extra = CreatePopupMenu();
    AppendMenu(extra, MF_STRING, kFirstItem, "&First");
    AppendMenu(extra, MF_STRING, kSecondItem, "&Second\tS");
    // Position 6 counts from 0 and falls just before Close in the standard window menu. Choices
    // from the popup arrive as WM_SYSCOMMAND, not WM_COMMAND.
    InsertMenu(system, 6, MF_BYPOSITION | MF_POPUP, UINT(uint16_t(extra)), "&Extra");

    g_bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 200, 200, 16,
                         g_main, HMENU(kBarId), instance, nullptr);
    // The range goes first, since a new scroll bar control has an empty one and would not accept
    // 50.
    SetScrollRange(g_bar, SB_CTL, 0, 100, FALSE);
    SetScrollPos(g_bar, SB_CTL, 50, FALSE);

    if (g_timer) SetTimer(g_main, kTimer, kTickMs, nullptr);
    ShowWindow(g_main, show);
    UpdateWindow(g_main);

    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DeleteObject(g_red);
    DeleteObject(g_blue);
    DeleteObject(g_green);
    DeleteObject(g_bold);
    // WM_QUIT carries the value given to PostQuitMessage, so this is g_exitCode.
    return int(msg.wParam);
}
