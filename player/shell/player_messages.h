// The player's private window messages: the player commands and the main
// window's own messages. Each code (500 to 612) is placed in the range for
// application-defined messages, so none coincides with a platform message.
#pragma once

#include <windows.h>

constexpr UINT PlayerMessage(UINT code) { return WM_USER + code; }

// Player commands, answered by the command handler.
constexpr UINT CMD_TRACKNAMES = PlayerMessage(500);
constexpr UINT CMD_VOLUME = PlayerMessage(502);
constexpr UINT CMD_PLAY = PlayerMessage(508);
constexpr UINT CMD_PAUSE = PlayerMessage(509);
constexpr UINT CMD_STOP = PlayerMessage(510);
constexpr UINT CMD_FASTFORWARD = PlayerMessage(511);
constexpr UINT CMD_SCAN = PlayerMessage(515);
constexpr UINT CMD_EXIT = PlayerMessage(516);
constexpr UINT CMD_ABOUT = PlayerMessage(517);
constexpr UINT CMD_OPTIONS = PlayerMessage(518);
constexpr UINT CMD_PROGRAM = PlayerMessage(519);
constexpr UINT CMD_MINIWINDOW = PlayerMessage(520);
constexpr UINT CMD_REWIND = PlayerMessage(522);
constexpr UINT CMD_NEXTTRACK = PlayerMessage(523);
constexpr UINT CMD_PREVTRACK = PlayerMessage(524);
constexpr UINT CMD_HELP = PlayerMessage(525);
constexpr UINT CMD_LIBRARY = PlayerMessage(526);
constexpr UINT CMD_TIMEDIRECTION = PlayerMessage(531);

// The main window's own messages.
constexpr UINT MSG_SHOWVOLLEFT = PlayerMessage(506);
constexpr UINT MSG_SHOWVOLRIGHT = PlayerMessage(507);
constexpr UINT MSG_SETFOCUSCONTROL = PlayerMessage(602);
constexpr UINT MSG_KEYCOMMAND = PlayerMessage(603);
constexpr UINT CMD_VOLUMEUP = PlayerMessage(610);
constexpr UINT CMD_VOLUMEDOWN = PlayerMessage(611);
constexpr UINT MSG_TOGGLEMINI = PlayerMessage(612);

// The code of a player message as the face control table writes it
// (508 for CMD_PLAY), and back.
constexpr int16_t PlayerCode(UINT message) { return (int16_t)(message - WM_USER); }

// Results of the command handler.
constexpr LRESULT COMMAND_REFUSED = 0;
constexpr LRESULT COMMAND_DONE = 1;
constexpr LRESULT COMMAND_DECLINED = 2;

// Timers of the main window.
constexpr UINT TIMER_DISCPOLL = 1;     // the disc poll, every 3000 ms
constexpr UINT TIMER_TIMECOUNTER = 2;  // the time counter
