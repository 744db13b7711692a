#include "shell/face_painting.h"

#include <algorithm>

#include "draw_frame.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/track_grid.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

HFONT faceFont;
HFONT panelFont;
HFONT iconFont;

RECT timeBoxRect;
RECT statusTextRect;
RECT statusLabelRect;

int16_t statusLayoutDone;
int16_t barsShown;
int16_t gridBarShown;

namespace {

constexpr int SCALE_TOP = 161;  // the top edge of the volume scales

COLORREF FaceColor(int index) {
    const BYTE* c = FaceColors[index];
    return RGB(c[0], c[1], c[2]);
}

int TextWidth(HDC dc, LPCSTR text, int count) { return (int)LOWORD(GetTextExtent(dc, text, count)); }

HFONT CreateBoldFont(int height) {
    return CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0,
                      PROOF_QUALITY, 0, nullptr);
}

// Copies a whole bitmap, or a part of it, unchanged onto the face.
void CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int srcX, int srcY) {
    if (!bitmap) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, x, y, width, height, mem, srcX, srcY, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The label of a record, or the disc's name for the title button.
LPCSTR LabelText(const FaceControl& r) {
    return r.command == PlayerCode(CMD_TRACKNAMES) ? discState.discName : r.label;
}

// The label, centred in `rect`; with a `clip`, nothing of it (its opaque
// background included) is drawn outside that rectangle.
void DrawLabel(HDC dc, const FaceControl& r, RECT rect, const RECT* clip = nullptr) {
    const int saved = clip ? SaveDC(dc) : 0;
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    HGDIOBJ old = SelectObject(dc, faceFont);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, FaceColor(r.backColor));
    SetTextColor(dc, FaceColor(r.textColor));
    // '&' marks the access letter.
    DrawText(dc, LabelText(r), -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
    if (clip) RestoreDC(dc, saved);
}

void DrawPicture(HDC dc, const FaceControl& r) {
    const int x = r.left + (r.pressed ? 7 : 5);
    CopyBitmap(dc, buttonPictures, x, r.top + 5, 20, 14, 20 * r.pictureCell, 0);
}

// The boxes of the status panel, measured in panelFont from record 5.
void LayOutStatusPanel(HDC dc) {
    const FaceControl& p = faceControls[FACE_STATUSPANEL];
    HGDIOBJ old = SelectObject(dc, panelFont);
    const int timeWidth = TextWidth(dc, "000.00", 6);
    timeBoxRect = RECT{p.right - 5 - timeWidth - 4, p.top + 3, p.right - 5, p.bottom - 5};
    statusLabelRect = RECT{p.left + 3, p.top, timeBoxRect.left - 4, p.bottom};
    statusTextRect.left = statusLabelRect.left + TextWidth(dc, "Status", 6) + 5;
    // Measured over the 14 letters and the terminating null character.
    statusTextRect.right = statusTextRect.left + TextWidth(dc, "Previous Track", 15) + 5;
    statusTextRect.top = timeBoxRect.top;
    statusTextRect.bottom = timeBoxRect.bottom;
    SelectObject(dc, old);
    discState.statusStringId = 11;
    // Marked as done here rather than after the whole paint: a first paint
    // whose area ends above the status panel leaves it for the next one.
    statusLayoutDone = 1;
}

void DrawStatusLabels(HDC dc) {
    HGDIOBJ old = SelectObject(dc, panelFont);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(192, 192, 192));
    SetTextColor(dc, RGB(0, 0, 255));
    RECT r = statusLabelRect;
    DrawText(dc, discState.showRemainingTime ? "Remaining Time" : "Elapsed Time", -1, &r,
             DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    r = statusLabelRect;
    DrawText(dc, "Status", -1, &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    SelectObject(dc, old);
}

void DrawMinimizedPicture(HWND window, HDC dc) {
    RECT c;
    GetClientRect(window, &c);
    // The paint's own context serves as the frame's context here: the same
    // pixels as the window's, within the area to repaint.
    DrawFrame(window, &c, 2, FRAME_RAISED, dc, 192);
    RECT top{c.left, c.top, c.right, c.top + 11};
    RECT bottom{c.left, c.bottom - 10, c.right, c.bottom};
    RECT middle{c.left, c.top + 11, c.right, c.bottom - 10};
    DrawFrame(window, &top, 2, FRAME_RAISED, dc, 192);
    DrawFrame(window, &bottom, 2, FRAME_RAISED, dc, 192);
    DrawFrame(window, &middle, 1, FRAME_RAISED, dc, 0);
    // The time is written into the middle at once, so that a stopped or
    // paused player's icon is not left blank until the counter ticks again.
    ShowCounter(window, dc);
}

void DrawBanner(HWND window, HDC dc) {
    const FaceControl& p = faceControls[FACE_STATUSPANEL];
    const int buttonsTop = faceControls[FACE_PLAY].top;
    const int y = p.bottom + (buttonsTop - p.bottom - 32) / 2;
    RECT band{p.left, p.bottom + 3, p.right, buttonsTop - 3};
    DrawFrame(window, &band, 2, FRAME_RAISED, dc, 192);
    if (appIcon) DrawIcon(dc, p.left + 6, y, appIcon);
    CopyBitmap(dc, bannerBitmap, (p.right - p.left - 180) / 2, y, 180, 34, 0, 0);
    if (appIcon) DrawIcon(dc, p.right - 38, y, appIcon);
}

// A scroll-bar record met by the paint's walk.
void PaintScrollBarRecord(HWND window, HDC dc, int index) {
    DiscState& s = discState;
    const bool volumeBar = index == FACE_VOLLEFTBAR || index == FACE_VOLRIGHTBAR;
    HWND bar = FaceChildWindow(index);
    if (!barsShown && (index == FACE_POSITIONBAR || volumeBar)) {
        if (bar) ShowWindow(bar, volumeBar && s.excludeVolumeControl ? SW_HIDE : SW_SHOW);
        if (index == FACE_VOLRIGHTBAR) barsShown = 1;
    }
    if (index == FACE_GRIDBAR && !gridBarShown) {
        const int32_t entries = s.playProgram ? (int32_t)s.programCount : s.trackCount;
        if (entries > 30) {
            if (bar) ShowWindow(bar, SW_SHOW);
            gridBarShown = 1;
        }
    }
    if (volumeBar && !s.excludeVolumeControl) {
        CopyBitmap(dc, volumeScaleBitmap, 5, SCALE_TOP, 146, 12, 0, 0);
        CopyBitmap(dc, volumeScaleBitmap, 244, SCALE_TOP, 146, 12, 0, 0);
        if (s.volumeSupported) {
            SendMessage(mainWindow, MSG_SHOWVOLLEFT, 0, 0);
            SendMessage(mainWindow, MSG_SHOWVOLRIGHT, 0, 0);
        }
    }
    if (s.excludeVolumeControl && index == FACE_VOLLEFTBAR) DrawBanner(window, dc);
}

}  // namespace

void CreateFaceFonts() {
    // 17: the title button's height (31 - 5) less 9, as a cell height.
    faceFont = CreateBoldFont(17);
    panelFont = CreateBoldFont(-12);
}

HFONT CreateIconFont() {
    // A character height of 10, or less where the face's glyphs are too
    // wide for that: the time must fit inside the black middle of the
    // minimised picture, the icon's width less the middle's two frame lines.
    const int inside = GetSystemMetrics(SM_CXICON) - 2;
    HDC dc = GetDC(HWND());
    HFONT font = HFONT();
    for (int height = 10; height >= 6; --height) {
        if (font) DeleteObject(font);
        font = CreateBoldFont(-height);
        if (!dc) break;
        HGDIOBJ old = SelectObject(dc, font);
        int widest = 0;
        for (LPCSTR text : {"00:00", "88:88"}) widest = std::max(widest, TextWidth(dc, text, 5));
        SelectObject(dc, old);
        if (widest <= inside) break;
    }
    if (dc) ReleaseDC(HWND(), dc);
    return font;
}

void DrawCentredText(HDC dc, HFONT font, LPCSTR text, int count, RECT rect, COLORREF back,
                     COLORREF color) {
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, back);
    SetTextColor(dc, color);
    DrawText(dc, text, count, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

void DrawTextOnBlack(HDC dc, HFONT font, LPCSTR text, int count, const RECT& inside, RECT box,
                     COLORREF color) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &inside, black);
    DeleteObject(black);
    // Nothing is written over the box's frame, however wide the text.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
    DrawCentredText(dc, font, text, count, box, RGB(0, 0, 0), color);
    RestoreDC(dc, saved);
}

void DrawFaceControl(HDC dc, HWND window, FaceControl* record, int index) {
    if (!record || isMinimized || record->kind == FACE_SCROLLBAR) return;
    if (!window) window = mainWindow;
    const bool ownDc = !dc;
    if (ownDc) dc = GetDC(window);
    if (!dc) return;
    const FaceControl& r = *record;
    const int recordIndex = (int)(record - faceControls);
    const int grey = FaceColors[r.backColor][0];

    RECT rect = FaceControlRect(r);
    DrawFrame(window, &rect, r.bevelDepth, r.kind, dc, grey);
    if (r.pressed) OffsetRect(&rect, 2, 1);

    const bool labelled = r.label && r.label[0];
    const bool pictured =
        !labelled && discState.miniLayout && recordIndex >= 28 && recordIndex <= 39;
    if (labelled) DrawLabel(dc, r, rect);
    if (pictured) DrawPicture(dc, r);

    if (index >= 0 && index == focusedControl) {
        RECT f{rect.left + 4, rect.top + 3, rect.right - 4, rect.bottom - 3};
        DrawFrame(window, &f, 1, FRAME_BOX, dc, grey);
        if (discState.miniLayout) {
            if (pictured) DrawPicture(dc, r);
        } else if (labelled) {
            // Drawn again inside the mark only: a label as wide as the
            // mark ("&Volume") would otherwise cover its edges with its
            // background.
            const RECT markInside{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
            DrawLabel(dc, r, rect, &markInside);
        }
    }
    if (ownDc) ReleaseDC(window, dc);
}

void PaintFace(HWND window) {
    DiscState& s = discState;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    if (isMinimized) {
        DrawMinimizedPicture(window, dc);
        EndPaint(window, &ps);
        return;
    }
    const int paintBottom = ps.rcPaint.bottom;
    const int first = s.miniLayout ? MINI_FIRST : 0;
    const int end = s.miniLayout ? CONTROL_COUNT : FULL_COUNT;
    for (int i = first; i < end; ++i) {
        FaceControl& r = faceControls[i];
        if (r.kind == FACE_SCROLLBAR) {
            if (paintBottom > SCALE_TOP) PaintScrollBarRecord(window, dc, i);
            continue;
        }
        if (s.excludeVolumeControl && (i == 6 || i == 8 || i == 9)) continue;
        DrawFaceControl(dc, window, &r, i);
        if (s.miniLayout && i == FACE_MINI_TRACKNAME)
            DrawGridCell(s.playIndex, TRUE, window, s.currentTrack, CELL_CURRENT);
        if (r.command == 15 && r.top <= paintBottom) {
            DrawGrid(dc, window);
            if (s.currentTrack >= 0)
                DrawGridCell(s.playIndex, TRUE, window, s.currentTrack, CELL_CURRENT);
        }
        if (r.command == 30 && r.top <= paintBottom) {
            if (!statusLayoutDone) LayOutStatusPanel(dc);
            if (!s.miniLayout) {
                DrawFrame(window, &timeBoxRect, 2, FRAME_SUNKEN, dc, 0);
                DrawStatusLabels(dc);
            }
            // The status text (none in the mini layout) and the time.
            ShowStatus(window, dc, s.statusStringId);
        }
    }
    EndPaint(window, &ps);
}
