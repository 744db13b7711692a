// The painting: the frame primitive's pixels for each style, the face's
// frames, the bitmaps where they belong (scales, mini pictures, banner and
// icons when the volume control is excluded), and no GDI object lost after
// many paints and commands.
#include "face_fixture.h"

#include "draw_frame.h"

namespace face_test {
namespace {

uint32_t FromColorRef(COLORREF c) {
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

// ---- The frame primitive -----------------------------------------------------

struct FramePixel {
    int x, y;
    uint32_t color;
};

struct FrameCase {
    const char* name;
    int style;
    int grey;
    FrameVariant variant;
    std::vector<FramePixel> pixels;  // of the frame of (10, 10)-(40, 30), depth 2
};

std::ostream& operator<<(std::ostream& o, const FrameCase& c) { return o << c.name; }

constexpr uint32_t UNTOUCHED = 0x123456;

const std::vector<FrameCase> kFrames = {
    {"Raised", 1, 192, FRAME_PLAYER,
     {{10, 10, BLACK}, {39, 29, BLACK}, {11, 20, SHADOW}, {12, 20, WHITE}, {20, 11, WHITE},
      {20, 12, SHADOW}, {12, 28, SHADOW}, {12, 27, WHITE}, {37, 20, SHADOW}, {38, 20, SHADOW},
      {39, 20, BLACK}, {20, 27, SHADOW}, {20, 28, SHADOW}, {20, 20, GREY}, {40, 20, UNTOUCHED}}},
    {"SunkenGrey", 0, 192, FRAME_PLAYER,
     {{10, 10, BLACK}, {11, 11, BLACK}, {11, 20, BLACK}, {20, 29, WHITE}, {39, 20, WHITE},
      {39, 12, WHITE}, {39, 11, BLACK}, {38, 20, BLACK}, {20, 20, GREY}}},
    {"SunkenGreyOfTheInstaller", 0, 255, FRAME_INSTALLER,
     {{39, 12, WHITE}, {39, 11, WHITE}, {39, 10, BLACK}, {20, 20, WHITE}}},
    {"SunkenGreyOfThePlayerAtWhite", 0, 255, FRAME_PLAYER, {{39, 12, WHITE}, {39, 11, BLACK}}},
    {"SunkenBlackPanel", 0, 0, FRAME_PLAYER,
     {{20, 20, BLACK}, {11, 11, BLACK}, {20, 30, WHITE}, {40, 20, WHITE}, {10, 30, WHITE},
      {20, 10, SHADOW}, {10, 20, SHADOW}, {40, 10, SHADOW}, {41, 20, UNTOUCHED}}},
    // The outline is one pixel smaller; the bevel's lines lie on the
    // rectangle's own right and bottom edges.
    {"Area", 2, 192, FRAME_PLAYER,
     {{10, 10, BLACK}, {10, 20, BLACK}, {20, 28, BLACK}, {38, 20, BLACK}, {20, 29, WHITE},
      {39, 20, WHITE}, {20, 11, WHITE}, {11, 20, WHITE}, {11, 29, WHITE}, {39, 11, UNTOUCHED},
      {40, 20, UNTOUCHED}, {20, 30, UNTOUCHED}, {20, 20, GREY}}},
    {"Box", 3, 192, FRAME_PLAYER,
     {{10, 10, BLACK}, {39, 29, BLACK}, {11, 11, GREY}, {38, 28, GREY}}},
    {"BlackBox", 1, 0, FRAME_PLAYER, {{10, 10, BLACK}, {11, 11, BLACK}, {20, 20, BLACK}}},
};

class FrameTest : public FaceTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, DrawsItsPixelsAndKeepsNoObject) {
    const FrameCase& c = GetParam();
    Start(Tracks(1));
    HDC window = GetDC(mainWindow);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 60, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH fill = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    RECT all{0, 0, 60, 40};
    FillRect(dc, &all, fill);
    DeleteObject(fill);

    const int objects = plat::gdi::LiveObjectCount();
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, pen);
    RECT r{10, 10, 40, 30};
    DrawFrame(HWND(), &r, 2, c.style, dc, c.grey, c.variant);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
    for (const FramePixel& p : c.pixels)
        EXPECT_EQ(FromColorRef(GetPixel(dc, p.x, p.y)), p.color) << p.x << "," << p.y;

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(mainWindow, window);
}

INSTANTIATE_TEST_SUITE_P(Face, FrameTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

class PaintingTest : public FaceTest {
protected:
    // The pixels of a resource bitmap's block, as the screen writes them.
    std::vector<uint32_t> BitmapBlock(int id, RECT r) const {
        std::vector<uint32_t> out;
        HBITMAP b = LoadBitmap(appInstance, MAKEINTRESOURCE(id));
        if (!b) return out;
        HDC window = GetDC(mainWindow);
        HDC dc = CreateCompatibleDC(window);
        HGDIOBJ old = SelectObject(dc, b);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(FromColorRef(GetPixel(dc, x, y)));
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(mainWindow, window);
        DeleteObject(b);
        return out;
    }
};

TEST_F(PaintingTest, TheFaceIsFramedAsTheTableSays) {
    Start(Tracks(12));
    EXPECT_EQ(ClientRect().right, 493);
    EXPECT_EQ(ClientRect().bottom, 237);
    // The title button, raised: outline, shadow, highlight.
    EXPECT_EQ(Pixel(5, 5), BLACK);
    EXPECT_EQ(Pixel(6, 18), SHADOW);
    EXPECT_EQ(Pixel(7, 18), WHITE);
    EXPECT_EQ(Pixel(390, 18), BLACK);
    // The track name panel, a sunken black box: grey top and left, white
    // bottom and right just outside it.
    EXPECT_EQ(Pixel(5, 40), SHADOW);
    EXPECT_EQ(Pixel(100, 35), SHADOW);
    EXPECT_EQ(Pixel(100, 45), BLACK);
    EXPECT_EQ(Pixel(100, 61), WHITE);
    EXPECT_EQ(Pixel(391, 45), WHITE);
    // The volume readouts are black panels (the graph's lines, at the
    // device's full volume, stand in their middle rows).
    EXPECT_EQ(Pixel(60, 177), BLACK);
    EXPECT_EQ(Pixel(300, 177), BLACK);
    // The status panel: "Status" and "Elapsed Time" in blue on grey, the
    // time in red on black while stopped.
    EXPECT_GT(Count(statusLabelRect, BLUE), 50);
    EXPECT_EQ(Pixel(timeBoxRect.left + 2, timeBoxRect.top + 2), BLACK);
    EXPECT_GT(Count(timeBoxRect, RED), 10);
    EXPECT_LT(statusTextRect.right, timeBoxRect.left);
    EXPECT_GT(statusTextRect.left, statusLabelRect.left);
    // Both scales come from bitmap 112.
    const std::vector<uint32_t> scale = BitmapBlock(112, {0, 0, 146, 12});
    ASSERT_EQ(scale.size(), 146u * 12);
    EXPECT_EQ(Block({5, 161, 151, 173}), scale);
    EXPECT_EQ(Block({244, 161, 390, 173}), scale);
    EXPECT_TRUE(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)));
    EXPECT_TRUE(IsWindowVisible(FaceChildWindow(FACE_POSITIONBAR)));
}

TEST_F(PaintingTest, PlayingTheTimeIsGreenAndTheCellMarked) {
    Start(Tracks(12));
    Click(72, 80);  // cell 3
    Do("wait 5000\n");
    EXPECT_GT(Count(timeBoxRect, GREEN), 10);
    EXPECT_EQ(Count(timeBoxRect, RED), 0);
    EXPECT_GT(Count({63, 72, 82, 87}, CELL_BLUE_PIXEL), 0);
    EXPECT_GT(Count({6, 36, 390, 60}, GREEN), 20);  // "Track 3"
    Shot("face-full-playing.png");
}

TEST_F(PaintingTest, WithTheVolumeExcludedTheBannerTakesItsPlace) {
    WriteIni("[OPTIONS]\r\nexclude=1\r\n");
    Start(Tracks(12));
    EXPECT_FALSE(IsWindowVisible(FaceChildWindow(FACE_VOLLEFTBAR)));
    EXPECT_FALSE(IsWindowVisible(FaceChildWindow(FACE_VOLRIGHTBAR)));
    // The raised panel (5, 160)-(391, 203).
    EXPECT_EQ(Pixel(5, 160), BLACK);
    EXPECT_EQ(Pixel(7, 180), WHITE);
    EXPECT_EQ(Pixel(390, 180), BLACK);
    // No readouts, no Volume button.
    EXPECT_EQ(Pixel(60, 182), GREY);
    EXPECT_EQ(Pixel(300, 182), GREY);
    // The banner at (103, 165), the icon at (11, 165) and at (353, 165).
    const std::vector<uint32_t> banner = BitmapBlock(132, {0, 0, 180, 34});
    ASSERT_EQ(banner.size(), 180u * 34);
    EXPECT_EQ(Block({103, 165, 283, 199}), banner);
    const std::vector<uint32_t> icon = Block({11, 165, 43, 197});
    EXPECT_EQ(Block({353, 165, 385, 197}), icon);
    EXPECT_LT(Count({11, 165, 43, 197}, GREY), 32 * 32);
    Shot("face-excluded.png");
}

TEST_F(PaintingTest, TheMiniButtonsShowTheirPictures) {
    WriteIni("[OPTIONS]\r\nminiwindow=1\r\n");
    Start(Tracks(12));
    for (int i = 28; i <= 39; ++i) {
        const FaceControl& r = faceControls[i];
        const int cell = r.pictureCell;
        // The focus mark of 28 is drawn inside the picture's margin.
        EXPECT_EQ(Block({r.left + 5, r.top + 5, r.left + 25, r.top + 19}),
                  BitmapBlock(128, {20 * cell, 0, 20 * cell + 20, 14}))
            << "button " << i;
    }
    // Record 40 shows none: grey inside its frame.
    EXPECT_EQ(Pixel(355, 12), GREY);
    // Held down by its letter, a picture moves 2 pixels right.
    Do("keydown P\n");
    const FaceControl& play = faceControls[28];
    EXPECT_EQ(Block({play.left + 7, play.top + 5, play.left + 27, play.top + 19}),
              BitmapBlock(128, {40, 0, 60, 14}));
    Do("keyup P\n");
    Do("wait 3000\n");
    Shot("face-mini-playing.png");
}

TEST_F(PaintingTest, APressedLabelMovesTwoRightAndOneDown) {
    Start(Tracks(12));
    Key("TAB");  // the focus mark off Play
    const FaceControl& play = faceControls[11];
    const RECT inside{play.left + 3, play.top + 3, play.right - 3, play.bottom - 3};
    const std::vector<uint32_t> raised = Block(inside);
    Do("keydown P\n");
    const RECT moved{inside.left + 2, inside.top + 1, inside.right + 2, inside.bottom + 1};
    const std::vector<uint32_t> pressed = Block(moved);
    // The label's black pixels are the same, moved.
    int same = 0, black = 0;
    for (size_t i = 0; i < raised.size(); ++i) {
        if (raised[i] != BLACK) continue;
        ++black;
        same += pressed[i] == BLACK;
    }
    EXPECT_GT(black, 30);
    EXPECT_EQ(same, black);
    Do("keyup P\n");
}

// ---- Everything inside its frame --------------------------------------------

struct MarkCase {
    const char* name;
    const char* options;  // OPTIONS lines
    const char* discName; // the disc's stored name ("" for none)
};

std::ostream& operator<<(std::ostream& o, const MarkCase& c) { return o << c.name; }

class FocusMarkEdgeTest : public PaintingTest, public ::testing::WithParamInterface<MarkCase> {};

// The ring goes round the whole face; on every button its mark is a whole
// one-pixel box, whatever the label drawn over it ("&Volume" is as wide as
// its mark; the title button shows a long disc name).
TEST_P(FocusMarkEdgeTest, TheMarkIsWholeOnEveryButton) {
    const MarkCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(3));
    if (*c.discName) Configure(Tracks(3), std::string("name=") + c.discName + "\r\n");
    const int laps = S().miniLayout ? 13 : 22;
    int buttons = 0;
    for (int i = 0; i < laps; ++i) {
        Key("TAB");
        const int b = focusedControl;
        const FaceControl& r = faceControls[b];
        if (r.kind != FACE_BUTTON) continue;
        ++buttons;
        // The mark: 4 pixels in from the left and right edges, 3 from the
        // top and bottom; its outline covers its left to right - 1.
        const RECT f{r.left + 4, r.top + 3, r.right - 4, r.bottom - 3};
        int broken = 0;
        for (int x = f.left; x < f.right; ++x)
            broken += (Pixel(x, f.top) != BLACK) + (Pixel(x, f.bottom - 1) != BLACK);
        for (int y = f.top; y < f.bottom; ++y)
            broken += (Pixel(f.left, y) != BLACK) + (Pixel(f.right - 1, y) != BLACK);
        EXPECT_EQ(broken, 0) << "button " << b;
    }
    EXPECT_GT(buttons, 10);
    Shot(std::string("focus-mark-") + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(
    Face, FocusMarkEdgeTest,
    ::testing::Values(MarkCase{"Full", "", ""},
                      MarkCase{"FullWithALongDiscName", "",
                               "The Complete Recordings, Volume Two"},
                      MarkCase{"Mini", "miniwindow=1\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct IconTimeCase {
    const char* name;
    const char* options;
    int waitMs;  // played for this long before minimising
};

std::ostream& operator<<(std::ostream& o, const IconTimeCase& c) { return o << c.name; }

class IconTimeTest : public PaintingTest, public ::testing::WithParamInterface<IconTimeCase> {};

// The minimised picture's time stays inside its black middle: the frame's
// lines around it (the picture's left and right edges, the middle's top and
// bottom lines) keep their colour, whatever time is shown.
TEST_P(IconTimeTest, TheTimeFitsInsideThePicturesFrame) {
    const IconTimeCase& c = GetParam();
    WriteIni(std::string("[OPTIONS]\r\n") + c.options);
    Start(Tracks(2, "9:59:00"));
    const int objects = plat::gdi::LiveObjectCount();
    Key("P");
    Do("wait " + std::to_string(c.waitMs) + "\n");
    Do("key alt+SPACE\nkey N\n");
    ASSERT_TRUE(IsIconic(mainWindow));
    const RECT icon = ClientRect();
    ASSERT_EQ(icon.right, 32);
    for (int tick = 0; tick < 3; ++tick) {
        int lit = 0, frame = 0;
        for (int y = 11; y < 22; ++y) {
            frame += (Pixel(0, y) != BLACK) + (Pixel(31, y) != BLACK);
            for (int x = 1; x < 31; ++x) lit += Pixel(x, y) == GREEN;
        }
        for (int x = 0; x < 32; ++x) frame += (Pixel(x, 11) != BLACK) + (Pixel(x, 21) != BLACK);
        EXPECT_EQ(frame, 0) << "tick " << tick;
        EXPECT_GT(lit, 30) << "tick " << tick;
        Do("wait 1000\n");
    }
    Shot(std::string("icon-time-") + c.name + ".png");
    ShowWindow(mainWindow, SW_RESTORE);
    Do("wait 10\n");
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
}

INSTANTIATE_TEST_SUITE_P(
    Face, IconTimeTest,
    ::testing::Values(IconTimeCase{"Early", "", 3000}, IconTimeCase{"AtZeroFortyEight", "", 48000},
                      IconTimeCase{"NearTheEnd", "", 598000},
                      IconTimeCase{"Remaining", "direction=1\r\n", 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintingTest, ManyPaintsAndCommandsLoseNoObject) {
    Start(Tracks(40, "0:30:00"));
    Do("wait 100\n");
    const int objects = plat::gdi::LiveObjectCount();
    const int dcs = plat::gdi::LiveDCCount();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            InvalidateRect(mainWindow, nullptr, TRUE);
            UpdateWindow(mainWindow);
        }
        Do("key P\nwait 2000\nkey F\nwait 500\nkey F\nkey R\nwait 300\nkey R\n"
           "key U\nwait 1000\nkey U\nkey T\nwait 1000\nkey T\nkey C\nwait 2000\nkey C\n"
           "key N\nkey E\nkey S\n");
        Keys("TAB", 30);
        Keys("shift+TAB", 7);
        Do("key DOWN\nkey DOWN\nkey END\nkey HOME\nkey ENTER\nwait 1500\n");
        Click(72, 80);
        Down(38, 219);
        Move(250, 150);
        Move(38, 219);
        Up(250, 150);
        Key("M");
        Do("key P\nwait 1500\nkey S\n");
        Key("M");
        Do("key alt+SPACE\nkey N\n");
        Do("wait 1500\n");
        ShowWindow(mainWindow, SW_RESTORE);
        Do("key S\nwait 100\n");
    }
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
    EXPECT_EQ(plat::gdi::LiveDCCount(), dcs);
}

}  // namespace
}  // namespace face_test
