// The player's face on the headless host: the player runs in the test
// process (as tests/player_core does), and these helpers drive it with
// input events at client coordinates of the main window and read the
// screen's pixels there.
#pragma once

#include "../player_core/player_fixture.h"

#include <cstdint>
#include <string>

#include "gdi/gdi.h"
#include "playback/track_grid.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/menus.h"
#include "show_warning.h"

namespace face_test {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GREY = 0xC0C0C0;
constexpr uint32_t SHADOW = 0x808080;
constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0x0000FF;
constexpr uint32_t CELL_BLUE_PIXEL = 0x0080FF;

// A disc of `n` tracks of `length` each.
inline std::string Tracks(int n, const std::string& length = "0:20:00") {
    return player_test::Disc(std::vector<std::string>(n, length));
}

class FaceTest : public player_test::PlayerTest {
protected:
    // Screen coordinates of a client point of the main window.
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(mainWindow, &p);
        return p;
    }
    std::string At(int x, int y) const {
        POINT p = Screen(x, y);
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
    uint32_t Pixel(int x, int y) const {
        POINT p = Screen(x, y);
        return plat::host::ScreenPixel(p.x, p.y);
    }
    // How many pixels of colour `color` the client rectangle holds.
    int Count(RECT r, uint32_t color) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) == color;
        return n;
    }
    // The pixels of a client rectangle, row by row.
    std::vector<uint32_t> Block(RECT r) const {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(Pixel(x, y));
        return out;
    }

    // Script lines (input, the clock), each run until idle.
    void Do(const std::string& lines) {
        std::string error;
        ASSERT_EQ(plat::host::RunScript(lines, &error), 0) << error;
    }
    void Click(int x, int y) { Do("click " + At(x, y) + "\n"); }
    void Down(int x, int y) { Do("down " + At(x, y) + "\n"); }
    void Move(int x, int y) { Do("move " + At(x, y) + "\n"); }
    void Up(int x, int y) { Do("up " + At(x, y) + "\n"); }
    void Key(const std::string& k) { Do("key " + k + "\n"); }
    void Keys(const std::string& k, int times) {
        for (int i = 0; i < times; ++i) Key(k);
    }

    // The centre of face control `i`.
    POINT Centre(int i) const {
        const FaceControl& r = faceControls[i];
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickControl(int i) {
        POINT c = Centre(i);
        Click(c.x, c.y);
    }
    // Pixel (left + 1, middle) of a button: black while it is drawn
    // pressed, the grey shadow while it is raised.
    uint32_t PressPixel(int i) const {
        const FaceControl& r = faceControls[i];
        return Pixel(r.left + 1, (r.top + r.bottom) / 2);
    }
    // A pixel on the left edge of the button's focus mark, 4 pixels inside.
    uint32_t FocusPixel(int i) const {
        const FaceControl& r = faceControls[i];
        return Pixel(r.left + 4, (r.top + r.bottom) / 2);
    }

    RECT ClientRect() const {
        RECT r;
        GetClientRect(mainWindow, &r);
        return r;
    }

    // Leaves a screenshot in build/test-screens/ for people to look at.
    void Shot(const std::string& name) const {
        plat::host::Screenshot(testing_support::ScreenshotPath(name));
    }
};

}  // namespace face_test
