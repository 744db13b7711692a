// Inside the platform: where the screen goes and where input comes from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::gdi {
struct Surface;
}

namespace plat::host {

enum class Kind { Headless, Sdl };

// Checks every platform setting (a bad one ends the process with code 2),
// then reads TAMBORO_HOST, TAMBORO_SCRIPT and TAMBORO_SCREEN and sets up the
// host (virtual time for a script); without a display and without
// TAMBORO_HOST=headless it says so and ends with code 1. Called once by main.
void Init();
Kind Current();
int ScreenWidth();
int ScreenHeight();

// Called on the program's thread by the message pump when nothing is left
// to do. Returns once input has been injected, another thread woke the
// program, or the clock has reached `deadline` (UINT32_MAX: no deadline).
// Under a script it executes the script's next line (or advances the clock
// of a running `wait`); when the script is over the process exits with 0.
void WaitForWork(uint32_t deadline);

// Any thread: ends a WaitForWork early (a device posted a message).
void Wake();

// The program's thread, after a program released a window's drawing
// context: the SDL host shows the screen when a frame is due (at most one
// each kFrameMs on the platform clock), so a program that paints in a loop
// without fetching messages (the installer's copy) is seen while it runs.
// The headless host does nothing.
constexpr uint32_t kFrameMs = 16;
void Painted();

// ---- For tests -----------------------------------------------------------
// Frames the SDL host has shown so far, and a hook that sees each one (the
// composed screen) as it is shown.
uint64_t FramesShown();
void SetFrameHook(std::function<void(const gdi::Surface&)> hook);

// A headless host with virtual time and no script, for tests that run
// program code in the test process.
void StartHeadless(int width = 640, int height = 480);
// Runs script lines now, as a script would (each followed by running until
// idle). Returns 0, or 3 after a bad line (with the message in *error).
int RunScript(const std::string& text, std::string* error = nullptr);
// Handles every message, paint and due event until nothing is left.
void RunUntilIdle();
// The screen as composed now.
void Screenshot(const std::string& pngPath);
uint32_t ScreenPixel(int x, int y);  // 0x00RRGGBB
// True once the program's message loop has seen WM_QUIT under RunScript or
// RunUntilIdle (the rest of a script is then skipped); *exitCode gets the
// code it quit with.
bool ProgramEnded(int* exitCode = nullptr);
// Reads a PNG (a screenshot) into `out`, for tests that check a written
// file. False with a message when the file is not a readable PNG.
bool ReadPng(const std::string& path, gdi::Surface* out, std::string* error = nullptr);
// Writes a surface as a PNG, for tests that picture something other than
// the screen. False with a message when the file cannot be written.
bool WritePng(const std::string& path, const gdi::Surface& surface, std::string* error = nullptr);
// A picture with transparency (an icon), 0xAARRGGBB per pixel, row by row.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb,
                  std::string* error = nullptr);

}  // namespace plat::host
