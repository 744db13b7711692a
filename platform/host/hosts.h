// Inside platform/host: what the host files share. Nothing outside
// platform/host includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "host/host.h"

namespace plat::host {

// ---- host.cpp -------------------------------------------------------------
// The screen as composed now (desktop, windows, icons), screen-sized.
void ComposeInto(gdi::Surface& screen);
// Resolves a path named by a script line: relative paths are taken against
// the directory the process started in (the program may change the current
// DOS directory, which must not move the script's output around).
std::string ScriptPath(const std::string& file);

// ---- headless.cpp ---------------------------------------------------------
namespace script {
struct Action;
}
namespace headless {
// The script of TAMBORO_SCRIPT, run by WaitForWork; the process ends when
// it is over.
void SetScript(std::vector<script::Action> actions);
void WaitForWork(uint32_t deadline);
void Wake();
}  // namespace headless

// ---- sdl.cpp --------------------------------------------------------------
namespace sdl {
// Opens the desktop (TAMBORO_DESKTOP: native or virtual) for a screen of
// *width × *height; the native desktop's screen is the display, and its
// size comes back in *width and *height. False with a message when there
// is no display.
bool Start(int* width, int* height, std::string* error);
void WaitForWork(uint32_t deadline);
void Wake();
void PresentIfDue();  // host::Painted
uint64_t FramesShown();
void SetFrameHook(std::function<void(const gdi::Surface&)> hook);
}  // namespace sdl

// ---- session.cpp ----------------------------------------------------------
namespace session {
// SIGTERM, SIGHUP and SIGINT end the session from now on; called at start
// before any thread is made, by a host running in real time.
void Watch();
// The session ends (`why` says what ended it): from any thread.
void End(const char* why);
bool Ending();
// On the program's thread before it waits: the next step of the end (a
// dialog told to cancel, the main windows told to close). The time by
// which it wants to be called again (UINT32_MAX: when anything happens).
uint32_t Step();
}  // namespace session

// ---- script.cpp -----------------------------------------------------------
namespace script {

// One step of a script line: a line becomes one or more of these (a click
// is a press and a release; `key alt+F4` is four key events), and the
// program runs until idle after each.
struct Action {
    enum Type { Move, Button, Key, Wait, Insert, Eject, Shot, Dump } type = Move;
    int x = 0, y = 0;
    int button = 0;
    bool down = false;
    unsigned vk = 0;
    char ch = 0;
    uint32_t ms = 0;
    std::string file;
    int line = 0;          // 1-based line number in the script
    std::string text;      // the line as written, for messages
};

// Parses a whole script. False with "line N: TEXT: reason" on the first
// bad line.
bool Parse(const std::string& text, std::vector<Action>* actions, std::string* error);

enum class Step { Done, Finished, Failed };

// A script being run: the actions and where it stands.
class Run {
public:
    explicit Run(std::vector<Action> actions) : actions_(std::move(actions)) {}
    // Does the next thing: continues a running `wait` by advancing the clock
    // to min(deadline, the wait's end), or executes the next action.
    // Finished when nothing is left; Failed with *error for a line that
    // could not be carried out (an insert that fails, a file that cannot be
    // written).
    Step Next(uint32_t deadline, std::string* error);
    bool Waiting() const { return waiting_; }

private:
    std::vector<Action> actions_;
    size_t next_ = 0;
    bool waiting_ = false;
    uint32_t waitEnd_ = 0;
};

// The message for a failed line.
std::string LineMessage(const Action& a, const std::string& reason);

}  // namespace script

// The keyboard as the script's lines and the SDL window both see it (in
// script.cpp): the US layout and the programs' 8-bit characters.
// The virtual key of the punctuation key that types `plain` without shift;
// 0 when no punctuation key does.
unsigned PunctuationVk(char plain);
// The first character of UTF-8 text as the programs' 8-bit character
// (ANSI, code page 1252), 0 when it has none; *used gets the bytes it takes (0 at the
// text's end).
char AnsiChar(const char* utf8, size_t* used);

}  // namespace plat::host
