// The face control table: the 41 records that describe every panel, button
// and child scroll bar of the main window's two layouts (0 to 25 full, 26 to
// 40 mini). Other components name records by index.
#pragma once

#include <windows.h>

#include <cstdint>

// kind
constexpr int16_t FACE_PANEL = 0;
constexpr int16_t FACE_BUTTON = 1;
constexpr int16_t FACE_AREA = 2;
constexpr int16_t FACE_SCROLLBAR = 10;

constexpr int FULL_COUNT = 26;
constexpr int MINI_FIRST = 26;
constexpr int CONTROL_COUNT = 41;

// Records named elsewhere.
constexpr int FACE_TITLE = 0;
constexpr int FACE_TRACKNAME = 1;
constexpr int FACE_GRID = 2;
constexpr int FACE_POSITIONBAR = 3;
constexpr int FACE_GRIDBAR = 4;
constexpr int FACE_STATUSPANEL = 5;
constexpr int FACE_VOLLEFTBAR = 7;
constexpr int FACE_VOLRIGHTBAR = 10;
constexpr int FACE_PLAY = 11;
constexpr int FACE_MINI_TRACKNAME = 26;
constexpr int FACE_MINI_TIME = 27;
constexpr int FACE_MINI_PLAY = 28;

// Child window identifiers of the four scroll bars.
constexpr int ID_POSITIONBAR = 521;
constexpr int ID_GRIDBAR = 505;
constexpr int ID_VOLLEFTBAR = 503;
constexpr int ID_VOLRIGHTBAR = 504;

// One record: fifteen 16-bit words (the label pointer counts as two).
struct FaceControl {
    int16_t left;
    int16_t top;
    int16_t right;   // for a scroll bar: its width
    int16_t bottom;  // for a scroll bar: its height
    int16_t bevelDepth;
    int16_t hitTestable;
    int16_t pressed;
    int16_t textColor;
    int16_t backColor;
    int16_t kind;
    int16_t command;  // a player command code, a panel identifier or a child id
    int16_t isCommandControl;
    int16_t pictureCell;  // mini picture index, or a scroll bar's window handle
    const char* label;
};

// The program's one writable copy, initialised from the static table.
extern FaceControl faceControls[CONTROL_COUNT];
// Red, green, blue of the seven face colours.
extern const BYTE FaceColors[7][3];

// The rectangle of a panel or button record (left, top, right, bottom).
inline RECT FaceControlRect(const FaceControl& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Whether `record` is one of the four child scroll bars.
bool IsScrollBarRecord(int record);

// 1-based index of the hit-testable record under the client point in the
// current layout, or 0.
int HitTestFace(int x, int y);

// The child window of a scroll-bar record (kept in its pictureCell), or a
// null handle before the window has made it.
HWND FaceChildWindow(int record);
