/*
 * Follows the pointer and keeps at most one yellow tip on the face. TipStep turns a mouse position
 * into a target number, compares it with tipTarget and, when it differs, erases the old tip,
 * builds the new text and has it measured, placed and drawn. The tip is painted straight onto the
 * window, so tipRect must keep its place until the face there is drawn again. The capture flag
 * mouseCaptured is shared with the mouse handlers.
 */
#include "shell/hover_tips.h"

#include <cstdio>
#include <cstring>

#include "library/disc_records.h"
#include "playback/cd_device.h"
#include "playback/disc_state.h"
#include "playback/track_grid.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"

int16_t tipTarget;
RECT tipRect;
// Room for the longest track text: a name cut to 35 characters and the 9 of "  [04:31]" make 44.
char tipText[51];

namespace {

constexpr COLORREF TIP_BACK = RGB(255, 255, 0);
constexpr COLORREF TIP_INK = RGB(0, 0, 0);
constexpr int FIRST_MINI_TIP = 28;
constexpr int LAST_MINI_TIP = 40;
constexpr int MINI_TIP_STRING_OFFSET = 6;  // the string of record k is k - 6

// Redraws the face where the last tip stood, at once.
void EraseTip(HWND window) {
    if (IsRectEmpty(&tipRect)) return;
    InvalidateRect(window, &tipRect, TRUE);
    // The repaint must be finished before the next tip is drawn; left pending, it would later wipe
    // whatever part of the new tip overlaps the old one.
    UpdateWindow(window);
}

// The track preview's text for grid position t: the track's name (or
// "Track n") and its length from the drive.
void TrackTipText(int t) {
    const DiscState& s = discState;
    // While a program plays, t is a place in the program, not a track number; t counts from 1 and
    // the entries from 0.
    const int32_t n = s.playProgram ? (int32_t)ProgramEntry((uint32_t)(t - 1)) : t;
    char record[sizeof(TrackRecord) + 1] = {};
    TrackRecordText(n, record, sizeof record);
    const char* name = std::strlen(record) > (size_t)TRACK_PREFIX_LENGTH ? record + TRACK_PREFIX_LENGTH : "";
    char text[64];
    if (name[0]) std::snprintf(text, sizeof text, "%.35s", name);
    else std::snprintf(text, sizeof text, "Track %ld", (long)n);
    const DWORD length = QueryCdStatus(deviceId, MCI_STATUS_LENGTH, (DWORD)n);
    const size_t used = std::strlen(text);
    // The lowest byte holds the minutes and the next one the seconds: 0x1F04 gives "[04:31]".
    std::snprintf(text + used, sizeof text - used, "  [%02d:%02d]", (int)(length & 0xFF),
                  (int)((length >> 8) & 0xFF));
    std::snprintf(tipText, sizeof tipText, "%s", text);
}

RECT TipRectangle(int t, int width, int height) {
    const DiscState& s = discState;
    RECT r;
    if (!s.miniLayout) {
        // With gridTopRow 0, t = 17 is column 2 of row 2, so the tip's top is 70 and its left edge
        // 60.
        const int column = (t - 1) % 15 + 1;
        const int row = (t - 1) / 15 - s.gridTopRow + 1;
        // Over the other visible row.
        r.top = row == 1 ? 90 : 70;
        r.bottom = r.top + height + 2;
        r.left = 25 * column + 10;  // the cell's right edge
        r.right = r.left + width + 14;
        // No room on the right: the tip goes to the cell's left, and if it is too wide for that as
        // well, it starts at 12. In column 15 the left edge is already 385, so the tip is always
        // turned over.
        if (r.right > 385) {
            r.right = 25 * column - 15;  // the cell's left edge
            r.left = r.right - width - 14;
            if (r.left < 10) {
                r.left = 12;
                r.right = width + 18;
            }
        }
    } else {
        r.top = 27;
        r.bottom = height + 29;
        r.left = 30 * t - 808;  // the button's right edge
        r.right = r.left + width + 10;
        if (r.right > 362) {
            r.right = 30 * t - 838;  // the button's left edge
            r.left = r.right - width - 10;
        }
    }
    return r;
}

void DrawTip(HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return;
    HGDIOBJ oldFont = SelectObject(dc, panelFont);
    const DWORD extent = GetTextExtent(dc, tipText, (int)std::strlen(tipText));
    tipRect = TipRectangle(tipTarget, LOWORD(extent), HIWORD(extent));
    HRGN clip = CreateRectRgn(tipRect.left, tipRect.top, tipRect.right, tipRect.bottom);
    SelectClipRgn(dc, clip);
    HBRUSH back = CreateSolidBrush(TIP_BACK);
    HBRUSH ink = CreateSolidBrush(TIP_INK);
    FillRect(dc, &tipRect, back);
    FrameRect(dc, &tipRect, ink);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, TIP_BACK);
    SetTextColor(dc, TIP_INK);
    RECT text = tipRect;
    DrawText(dc, tipText, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    SelectClipRgn(dc, HRGN());
    ReleaseDC(window, dc);
    DeleteObject(back);
    DeleteObject(ink);
    DeleteObject(clip);
}

}  // namespace

LRESULT TipStep(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const DiscState& s = discState;
    // Under capture the pointer can be left of or above the window; the signed casts keep such a
    // coordinate negative.
    const int x = (int16_t)LOWORD(lParam), y = (int16_t)HIWORD(lParam);
    int t = 0;
    if (!isMinimized) {
        if (!s.miniLayout) {
            t = s.excludeTrackPreview ? 0 : HitTestGrid(x, y);
        } else {
            // HitTestFace counts from 1, so a miss gives -1 here and fails the range test.
            const int k = HitTestFace(x, y) - 1;
            t = k >= FIRST_MINI_TIP && k <= LAST_MINI_TIP && !s.excludeMiniTips ? k : 0;
        }
    }
    if (t == 0) {
        if (tipTarget) {
            RemoveTip();
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
    if (t == tipTarget) return DefWindowProc(window, message, wParam, lParam);

    EraseTip(window);
    tipTarget = (int16_t)t;
    if (!mouseCaptured) {
        SetCapture(window);
        mouseCaptured = 1;
    }
    if (!s.miniLayout) {
        TrackTipText(t);
    } else {
        // Emptied first, so that a failed load can't show the previous tip's text. Record 28 loads
        // string 22, "Play CD".
        tipText[0] = '\0';
        LoadString(appInstance, (UINT)(t - MINI_TIP_STRING_OFFSET), tipText, sizeof tipText);
    }
    DrawTip(window);
    return 0;
}

// Ends the tip shown: the mouse let go and no target left; the caller
// clears the tip's place from the face.
static void EndTip() {
    if (mouseCaptured) {
        ReleaseCapture();
        mouseCaptured = 0;
    }
    tipTarget = 0;
}

void ForgetTip() {
    if (!tipTarget) return;
    EndTip();
    if (mainWindow && !IsRectEmpty(&tipRect)) InvalidateRect(mainWindow, &tipRect, TRUE);
    tipRect = RECT{};
}

void RemoveTip() {
    if (!tipTarget) return;
    EndTip();
    EraseTip(mainWindow);
    tipRect = RECT{};
}
