// The copy as the SDL host shows it: frames are shown while the copy runs,
// without the program fetching a message, and they show the bar growing.
// The platform clock is virtual here and moves 5 ms with every read, so
// the frames due are the same on every run.
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "setup_fixture.h"

using namespace setup_test;

namespace {

class Frames : public SetupTest {};

TEST_F(Frames, TheCopyPanelIsShownWhileTheCopyRuns) {
    setenv("TAMBORO_HOST", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("TAMBORO_DESKTOP", "virtual", 1);
    setenv("TAMBORO_SCREEN", "640x480", 1);
    plat::host::Init();
    ASSERT_EQ(plat::host::Current(), plat::host::Kind::Sdl);
    plat::SetVirtualTime(true);
    OpenWindow();
    Disk({{"BIG.DAT", std::string(60 * 32768 + 100, 'x')}});
    DrawPanel();

    // The bar of 640 x 480 is (106, 269)-(534, 298) in the client area.
    POINT left{106, 283}, right{534, 283};
    ClientToScreen(setupWindow, &left);
    ClientToScreen(setupWindow, &right);
    std::vector<int> fills;   // the filled (grey) pixels of the bar's middle row, per frame
    std::vector<int> greens;  // the percentage's pixels in the bar, per frame
    plat::host::SetFrameHook([&](const plat::gdi::Surface& screen) {
        int grey = 0, green = 0;
        for (int x = left.x; x < right.x; ++x) grey += screen.At(x, left.y) == 0xC0C0C0;
        for (int y = left.y - 12; y < left.y + 12; ++y)
            for (int x = left.x; x < right.x; ++x) green += screen.At(x, y) == 0x00FF00;
        fills.push_back(grey);
        greens.push_back(green);
    });
    plat::SetFileReadHook([](HFILE) {
        plat::AdvanceClock(plat::Now() + 5);
        return false;
    });
    uint64_t before = plat::host::FramesShown();
    EXPECT_EQ(CopyFiles(), 1);
    plat::SetFileReadHook(nullptr);
    plat::host::SetFrameHook(nullptr);

    // 61 reads of 5 ms: a frame each 16 ms at most.
    uint64_t shown = plat::host::FramesShown() - before;
    EXPECT_GE(shown, 4u);
    EXPECT_LE(shown, 305u / plat::host::kFrameMs + 2);
    ASSERT_EQ(fills.size(), shown);
    int partial = 0;
    for (size_t i = 0; i < fills.size(); ++i) {
        if (i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
        partial += fills[i] > 0 && fills[i] < right.x - left.x - 10;
        // Each frame shows a whole step of the bar: its percentage too.
        if (fills[i] > 0) EXPECT_GT(greens[i], 20) << "frame " << i << ", the fill " << fills[i] << " pixels";
    }
    EXPECT_GE(partial, 3) << "frames of the bar part filled";
}

}  // namespace
