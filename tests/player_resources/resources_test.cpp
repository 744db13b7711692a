// The player's declared resources, loaded the way the player loads them:
// the three menus item by item, the bitmaps and the icon by size and by the
// pixels the face relies on, and a screenshot of all the pictures (also
// enlarged) for people to look at: build/test-screens/player_resources.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "test_support.h"

namespace {

const HINSTANCE kInstance = HINSTANCE(1);
const COLORREF kGrey = RGB(192, 192, 192);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kMarker = RGB(255, 0, 255);  // behind the icon: shows what is transparent

class PlayerResources : public ::testing::Test {
protected:
    void SetUp() override {
        plat::host::StartHeadless(800, 600);
    }
    testing_support::TempRoot root;
};

// A bitmap selected into a memory context, to read its pixels.
class Pixels {
public:
    explicit Pixels(HBITMAP bitmap) : dc_(CreateCompatibleDC(HDC())), old_(SelectObject(dc_, bitmap)) {
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
    }
    ~Pixels() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    int Count(COLORREF colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
        return n;
    }
    HDC dc() const { return dc_; }
    int width = 0;
    int height = 0;

private:
    HDC dc_;
    HGDIOBJ old_;
};

HBITMAP Load(int id) { return LoadBitmap(kInstance, MAKEINTRESOURCE(id)); }

// ---- Menus ----------------------------------------------------------------

struct MenuLine {
    UINT id;           // 0 for a separator
    const char* text;  // null for a separator
};

const MenuLine kCdPlay[] = {
    {101, "&Play\t     P"},
    {102, "Pa&use\t     U"},
    {103, "&Stop\t     S"},
    {0, nullptr},
    {104, "&Fast Foward\t     F"},
    {106, "&Rewind\t     R"},
    {0, nullptr},
    {107, "&Next Song\t     N"},
    {109, "Pr&evious Track\t     E"},
    {0, nullptr},
    {110, "S&can CD\t     C"},
    {0, nullptr},
    {113, "E&xit\t     X"},
    {0, nullptr},
    {315, "Elaspsed Time\t    T"},
};
const MenuLine kControl[] = {
    {122, "&Options\t     O"},
    {123, "Vo&lume\t     V"},
    {0, nullptr},
    {130, "Track Names\t     K"},
    {127, "Pro&gram\t     G"},
    {126, "&Library\t     L"},
    {0, nullptr},
    {125, "&Mini Window\t     M"},
};
const MenuLine kHelper[] = {
    {117, "&Tamboro &Help\t      H"},
    {0, nullptr},
    {119, "&About Tamboro\t      A"},
};

TEST_F(PlayerResources, MenusHoldEveryItemWithItsIdAndExactText) {
    struct Menu {
        const char* name;
        const MenuLine* lines;
        size_t count;
    } menus[] = {
        {"CDPLAY", kCdPlay, std::size(kCdPlay)},
        {"CONTROL", kControl, std::size(kControl)},
        {"HELPER", kHelper, std::size(kHelper)},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.name);
        HMENU menu = LoadMenu(kInstance, m.name);
        ASSERT_TRUE(menu);
        ASSERT_EQ(GetMenuItemCount(menu), int(m.count));
        for (size_t i = 0; i < m.count; ++i) {
            SCOPED_TRACE(i);
            const MenuLine& line = m.lines[i];
            UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            EXPECT_EQ(GetSubMenu(menu, int(i)), HMENU());  // one flat list, no nested popup
            if (!line.text) {
                EXPECT_TRUE(state & MF_SEPARATOR);
                continue;
            }
            EXPECT_FALSE(state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED));
            EXPECT_EQ(GetMenuItemID(menu, int(i)), line.id);
            char text[64] = {};
            EXPECT_EQ(GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION),
                      int(std::string(line.text).size()));
            EXPECT_EQ(std::string(text), line.text);
            // The commands reach the same item by id.
            char byId[64] = {};
            GetMenuString(menu, line.id, byId, sizeof byId, MF_BYCOMMAND);
            EXPECT_EQ(std::string(byId), line.text);
        }
        EXPECT_TRUE(DestroyMenu(menu));
    }
}

// ---- Strings ---------------------------------------------------------------

TEST_F(PlayerResources, TheStringTableHoldsTheTextsAsWritten) {
    const std::vector<std::pair<UINT, std::string>> texts = {
        {1, "Error registering window class"},
        {2, "Window creation failed!"},
        {3, "Unable to open CD Audio Device.  Please Make Sure CD is inserted corrected or no "
            "other program is currently playing the CD."},
        {4, "Unable To Continue or  Begin Playing CD"},
        {5, "Tamboro is already running"},
        {7, "Hardware does not have audio adjust ability."},
        {8, "Failure to stop CD player."},
        {9, "Failure to close CD Device."},
        {11, "Stopped"},
        {12, "Playing"},
        {13, "Paused"},
        {14, "Fast Foward"},
        {15, "Rewinding"},
        {16, "Next Track"},
        {17, "Previous Track"},
        {18, "Scanning"},
    };
    for (const auto& [id, text] : texts) {
        char buffer[256];
        ASSERT_GT(LoadString(kInstance, id, buffer, sizeof buffer), 0) << id;
        EXPECT_EQ(std::string(buffer), text) << id;
    }
}

// ---- Bitmaps --------------------------------------------------------------

TEST_F(PlayerResources, BitmapsHaveTheSizesTheFaceDrawsThemAt) {
    struct Size {
        int id, width, height;
    } sizes[] = {{112, 146, 12}, {128, 240, 14}, {132, 180, 34}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.id);
        HBITMAP b = Load(s.id);
        ASSERT_TRUE(b);
        BITMAP bm{};
        ASSERT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmWidth, s.width);
        EXPECT_EQ(bm.bmHeight, s.height);
        {
            // Black drawing on the face grey, nothing else.
            Pixels p(b);
            EXPECT_EQ(p.Count(kGrey, 0, 0, s.width, s.height) + p.Count(kBlack, 0, 0, s.width, s.height),
                      s.width * s.height);
        }
        EXPECT_TRUE(DeleteObject(b));
    }
}

TEST_F(PlayerResources, VolumeScaleStandsOnABlackBaseLineAndMirrorsItself) {
    HBITMAP b = Load(112);
    ASSERT_TRUE(b);
    {
        Pixels p(b);
        EXPECT_EQ(p.Count(kBlack, 0, 11, 146, 12), 146);  // the base line, across
        EXPECT_EQ(p.Count(kBlack, 0, 0, 146, 2), 0);      // nothing reaches the top
        // 25 ticks rise from the base line (the longest ones are two wide).
        int ticks = 0;
        for (int x = 0; x < 146; ++x)
            if (p.At(x, 10) == kBlack && (x == 0 || p.At(x - 1, 10) != kBlack)) ++ticks;
        EXPECT_EQ(ticks, 25);
        for (int x : {0, 145, 72, 73}) EXPECT_EQ(p.At(x, 2), kBlack) << x;  // ends and middle tallest
        int asymmetric = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 73; ++x) asymmetric += p.At(x, y) != p.At(145 - x, y);
        EXPECT_EQ(asymmetric, 0);
    }
    DeleteObject(b);
}

TEST_F(PlayerResources, ButtonPicturesAreTwelveCentredCells) {
    HBITMAP b = Load(128);
    ASSERT_TRUE(b);
    {
        Pixels p(b);
        for (int n = 0; n < 12; ++n) {
            SCOPED_TRACE(n);
            int x0 = 20 * n;
            for (POINT c : {POINT{0, 0}, POINT{19, 0}, POINT{0, 13}, POINT{19, 13}})
                EXPECT_EQ(p.At(x0 + c.x, c.y), kGrey) << c.x << "," << c.y;
            // A drawing, kept clear of the cell's edges so that neighbours
            // never touch on the button.
            EXPECT_GT(p.Count(kBlack, x0, 0, x0 + 20, 14), 12);
            EXPECT_EQ(p.Count(kBlack, x0, 0, x0 + 2, 14) + p.Count(kBlack, x0 + 18, 0, x0 + 20, 14), 0);
            EXPECT_EQ(p.Count(kBlack, x0, 0, x0 + 20, 1) + p.Count(kBlack, x0, 13, x0 + 20, 14), 0);
            // Different from every other cell.
            for (int m = 0; m < n; ++m) {
                int differ = 0;
                for (int y = 0; y < 14; ++y)
                    for (int x = 0; x < 20; ++x) differ += p.At(x0 + x, y) != p.At(20 * m + x, y);
                EXPECT_GT(differ, 0) << "same as cell " << m;
            }
        }
        // The pairs are mirror images: next/previous and fast forward/rewind
        // left to right, volume up/down top to bottom.
        auto mirroredAcross = [&](int a, int b) {
            int differ = 0;
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 20; ++x) differ += p.At(20 * a + x, y) != p.At(20 * b + 19 - x, y);
            return differ;
        };
        EXPECT_EQ(mirroredAcross(0, 1), 0);
        EXPECT_EQ(mirroredAcross(6, 7), 0);
        int upDown = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x) upDown += p.At(180 + x, y) != p.At(200 + x, 13 - y);
        EXPECT_EQ(upDown, 0);
        // Symmetric drawings are symmetric about their cell's middle.
        for (int n : {3, 4, 5, 9, 10}) {  // pause, stop, switch, volume up and down
            int differ = 0;
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 10; ++x) differ += p.At(20 * n + x, y) != p.At(20 * n + 19 - x, y);
            EXPECT_EQ(differ, 0) << n;
        }
    }
    DeleteObject(b);
}

TEST_F(PlayerResources, BannerLettersTheNameAcrossTheMiddle) {
    HBITMAP b = Load(132);
    ASSERT_TRUE(b);
    {
        Pixels p(b);
        // Grey all round the edge.
        EXPECT_EQ(p.Count(kBlack, 0, 0, 180, 1) + p.Count(kBlack, 0, 33, 180, 34), 0);
        EXPECT_EQ(p.Count(kBlack, 0, 0, 1, 34) + p.Count(kBlack, 179, 0, 180, 34), 0);
        // The lettering: a good part of the banner, and centred across it.
        int black = p.Count(kBlack, 0, 0, 180, 34);
        EXPECT_GT(black, 600);
        EXPECT_LT(black, 180 * 34 / 3);
        int left = 180, right = -1, top = 34, bottom = -1;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 180; ++x)
                if (p.At(x, y) == kBlack) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GT(right - left, 120);
        EXPECT_GT(bottom - top, 25);
        EXPECT_LE(std::abs(left - (179 - right)), 3);
    }
    DeleteObject(b);
}

// ---- Icon -----------------------------------------------------------------

TEST_F(PlayerResources, IconIsADiscWithTransparentCornersAndHole) {
    HICON icon = LoadIcon(kInstance, MAKEINTRESOURCE(124));
    ASSERT_TRUE(icon);
    HDC screen = GetDC(HWND());
    HBITMAP canvas = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(HWND(), screen);
    {
        Pixels p(canvas);
        HBRUSH marker = CreateSolidBrush(kMarker);
        RECT all{0, 0, 32, 32};
        FillRect(p.dc(), &all, marker);
        DeleteObject(marker);
        EXPECT_TRUE(DrawIcon(p.dc(), 0, 0, icon));
        for (POINT c : {POINT{0, 0}, POINT{31, 0}, POINT{0, 31}, POINT{31, 31}, POINT{15, 15}, POINT{16, 16}})
            EXPECT_EQ(p.At(c.x, c.y), kMarker) << c.x << "," << c.y;  // corners and the hole
        // A black rim at the top, left and bottom; silver, a highlight and
        // the red notes inside.
        for (POINT c : {POINT{16, 0}, POINT{0, 16}, POINT{16, 31}}) EXPECT_EQ(p.At(c.x, c.y), kBlack);
        EXPECT_GT(p.Count(kGrey, 0, 0, 32, 32), 250);
        EXPECT_GT(p.Count(RGB(255, 255, 255), 0, 0, 16, 16), 15);
        EXPECT_GT(p.Count(RGB(255, 0, 0), 16, 16, 32, 32), 40);
    }
    DeleteObject(canvas);
}

// ---- A sheet for people to look at ------------------------------------------

// The pictures at their own size -- the banner between two icons on grey as
// the face shows it -- and then enlarged so that each pixel can be seen.
void DrawSheet(HDC dc) {
    RECT all{0, 0, 800, 600};
    HBRUSH grey = CreateSolidBrush(kGrey);
    FillRect(dc, &all, grey);
    DeleteObject(grey);

    HBITMAP scale = Load(112), buttons = Load(128), banner = Load(132);
    HICON icon = LoadIcon(kInstance, MAKEINTRESOURCE(124));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, scale);
    BitBlt(dc, 8, 8, 146, 12, mem, 0, 0, SRCCOPY);
    StretchBlt(dc, 8, 80, 146 * 4, 12 * 4, mem, 0, 0, 146, 12, SRCCOPY);
    SelectObject(mem, buttons);
    BitBlt(dc, 170, 8, 240, 14, mem, 0, 0, SRCCOPY);
    StretchBlt(dc, 8, 136, 120 * 4, 14 * 4, mem, 0, 0, 120, 14, SRCCOPY);
    StretchBlt(dc, 8, 196, 120 * 4, 14 * 4, mem, 120, 0, 120, 14, SRCCOPY);
    SelectObject(mem, banner);
    // Where the face puts them, 133 pixels higher.
    DrawIcon(dc, 11, 32, icon);
    BitBlt(dc, 103, 32, 180, 34, mem, 0, 0, SRCCOPY);
    DrawIcon(dc, 353, 32, icon);
    StretchBlt(dc, 8, 258, 180 * 4, 34 * 4, mem, 0, 0, 180, 34, SRCCOPY);
    SelectObject(mem, old);

    // The icon enlarged, on grey and on a colour that shows its transparent
    // pixels.
    HBITMAP pane = CreateCompatibleBitmap(dc, 32, 32);
    old = SelectObject(mem, pane);
    RECT square{0, 0, 32, 32};
    int x = 8;
    for (COLORREF back : {kGrey, RGB(0, 128, 128)}) {
        HBRUSH b = CreateSolidBrush(back);
        FillRect(mem, &square, b);
        DeleteObject(b);
        DrawIcon(mem, 0, 0, icon);
        BitBlt(dc, x, 404, 32, 32, mem, 0, 0, SRCCOPY);
        StretchBlt(dc, x + 40, 404, 128, 128, mem, 0, 0, 32, 32, SRCCOPY);
        x += 184;
    }
    SelectObject(mem, old);
    DeleteObject(pane);
    DeleteDC(mem);
    DeleteObject(scale);
    DeleteObject(buttons);
    DeleteObject(banner);
}

LRESULT SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawSheet(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(PlayerResources, ScreenshotOfEveryPicture) {
    WNDCLASS wc{};
    wc.lpfnWndProc = SheetProc;
    wc.lpszClassName = "RESOURCESHEET";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND sheet = CreateWindow("RESOURCESHEET", "", WS_POPUP, 0, 0, 800, 600, HWND(), HMENU(), kInstance,
                              nullptr);
    ASSERT_TRUE(sheet);
    ShowWindow(sheet, SW_SHOW);
    UpdateWindow(sheet);
    plat::host::RunUntilIdle();
    // On the screen as drawn: the banner's row, with the icon's transparent
    // corner showing the grey behind it.
    EXPECT_EQ(plat::host::ScreenPixel(11, 32), 0xC0C0C0u);
    EXPECT_EQ(plat::host::ScreenPixel(11 + 16, 32), 0x000000u);
    std::string path = testing_support::ScreenshotPath("player_resources.png");
    plat::host::Screenshot(path);
    EXPECT_FALSE(testing_support::ReadFile(path).empty()) << path;
    DestroyWindow(sheet);
}

}  // namespace
