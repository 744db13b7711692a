// The host: which one runs (SDL window or headless), the screen's size,
// and the entry points the message pump and the tests call.
#include "host/host.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "drives/drive.h"
#include "host/hosts.h"
#include "mmsystem/mm.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host {

namespace {

struct HostState {
    Kind kind = Kind::Headless;
    int width = 640;
    int height = 480;
    bool started = false;
    std::string startDir;
    // The program's thread. It is never waiting when it wakes itself (an
    // invalidation), so only other threads' wake-ups need delivering.
    std::thread::id programThread = std::this_thread::get_id();
};

HostState& S() {
    static HostState s;
    return s;
}

// Far more lines than any run needs (a line is some twenty bytes).
constexpr size_t kScriptLimit = 4 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& message, int code) {
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), message.c_str());
    std::exit(code);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ParseScreen(const std::string& text, int* w, int* h) {
    std::string t = Lower(text);
    size_t x = t.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == t.size()) return false;
    std::string a = t.substr(0, x), b = t.substr(x + 1);
    if (a.find_first_not_of("0123456789") != std::string::npos ||
        b.find_first_not_of("0123456789") != std::string::npos || a.size() > 5 || b.size() > 5)
        return false;
    *w = std::stoi(a);
    *h = std::stoi(b);
    // Coordinates are 16-bit; a screen smaller than a message box is no use.
    return *w >= 200 && *h >= 150 && *w <= 8192 && *h <= 8192;
}

// A setting that does not parse, named with its value: exit code 2.
[[noreturn]] void BadSetting(const char* key, const std::string& value, const std::string& rule) {
    ConfigFailure(std::string(key) + " must be " + rule + " (not '" + Printable(value) + "')");
}

// The SDL host reads TAMBORO_SCALE when it opens its windows; here it is
// only checked, by the same rule.
bool GoodScale(const std::string& text) {
    return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos &&
           std::stoi(text) >= 1;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

void RememberStartDir() {
    S().programThread = std::this_thread::get_id();
    std::error_code ec;
    S().startDir = std::filesystem::current_path(ec).string();
}

}  // namespace

void Init() {
    HostState& s = S();
    RememberStartDir();
    // Every setting is checked before the program starts, so that a bad
    // one does not show only when it is first used, in the middle of a run.
    std::string screen = Config("TAMBORO_SCREEN", "640x480");
    if (!ParseScreen(screen, &s.width, &s.height))
        BadSetting("TAMBORO_SCREEN", screen, "WIDTHxHEIGHT, for example 640x480");
    std::string scale = Config("TAMBORO_SCALE");
    if (!scale.empty() && !GoodScale(scale))
        BadSetting("TAMBORO_SCALE", scale, "a whole number from 1 to 99");
    std::string hostName = Lower(Config("TAMBORO_HOST"));
    if (!hostName.empty() && hostName != "sdl" && hostName != "headless")
        BadSetting("TAMBORO_HOST", hostName, "sdl or headless");
    std::string desktop = Lower(Config("TAMBORO_DESKTOP"));
    if (!desktop.empty() && desktop != "native" && desktop != "virtual")
        BadSetting("TAMBORO_DESKTOP", desktop, "native or virtual");
    drives::CheckDriveSetting();
    mm::CheckAuxSetting();
    CheckOutputSetting("TAMBORO_DEVLOG");
    CheckOutputSetting("TAMBORO_AUDIO");

    std::string scriptFile = Config("TAMBORO_SCRIPT");

    if (!scriptFile.empty()) {
        // A script drives everything and time is virtual; a script run never
        // opens a window, whatever TAMBORO_HOST says.
        std::string text, error;
        if (!ReadWholeFile(scriptFile, kScriptLimit, &text, &error)) Fail("cannot read the script " + error, 3);
        std::vector<script::Action> actions;
        // The whole script is checked before the program starts, so that a
        // mistake on line 40 does not show only after a long run.
        if (!script::Parse(text, &actions, &error)) Fail(error, 3);
        s.kind = Kind::Headless;
        SetVirtualTime(true);
        headless::SetScript(std::move(actions));
        s.started = true;
        return;
    }

    session::Watch();
    if (hostName.empty()) {
        // Without a display the program would run unseen: say so, rather
        // than run where nobody can reach it.
        if (!HasDisplay())
            Fail("there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); to run without "
                 "a window, set TAMBORO_HOST=headless, or TAMBORO_SCRIPT to an automation script",
                 1);
        hostName = "sdl";
    }
    if (hostName == "sdl") {
        std::string error;
        if (!sdl::Start(&s.width, &s.height, &error))
            Fail("cannot open the SDL window: " + error +
                     " (without a display, set TAMBORO_HOST=headless)",
                 1);
        s.kind = Kind::Sdl;
    } else {
        s.kind = Kind::Headless;  // real time: the program simply runs
    }
    s.started = true;
}

Kind Current() { return S().kind; }
int ScreenWidth() { return S().width; }
int ScreenHeight() { return S().height; }

void WaitForWork(uint32_t deadline) {
    if (session::Ending()) deadline = std::min(deadline, session::Step());
    if (S().kind == Kind::Sdl) sdl::WaitForWork(deadline);
    else headless::WaitForWork(deadline);
}

void Wake() {
    if (std::this_thread::get_id() == S().programThread) return;
    if (S().kind == Kind::Sdl) sdl::Wake();
    else headless::Wake();
}

void Painted() {
    if (S().kind == Kind::Sdl) sdl::PresentIfDue();
}

uint64_t FramesShown() { return sdl::FramesShown(); }
void SetFrameHook(std::function<void(const gdi::Surface&)> hook) { sdl::SetFrameHook(std::move(hook)); }

void StartHeadless(int width, int height) {
    HostState& s = S();
    RememberStartDir();
    s.kind = Kind::Headless;
    s.width = width;
    s.height = height;
    s.started = true;
    SetVirtualTime(true);
}

void ComposeInto(gdi::Surface& screen) {
    user::ComposeScreen(screen);  // sizes the surface to the screen
}

std::string ScriptPath(const std::string& file) {
    std::filesystem::path p(file);
    if (p.is_absolute() || S().startDir.empty()) return file;
    return (std::filesystem::path(S().startDir) / p).string();
}

void Screenshot(const std::string& pngPath) {
    gdi::Surface screen;
    ComposeInto(screen);
    std::string error;
    if (!WritePng(pngPath, screen, &error)) std::fprintf(stderr, "%s\n", error.c_str());
}

uint32_t ScreenPixel(int x, int y) {
    // Tests read many pixels in a row: compose again only after a change.
    static gdi::Surface screen;
    static uint64_t composedAt = 0;
    if (composedAt != gdi::ScreenGeneration() || screen.width == 0) {
        ComposeInto(screen);
        composedAt = gdi::ScreenGeneration();
    }
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
    return screen.At(x, y);
}

}  // namespace plat::host
