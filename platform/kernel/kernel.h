// Inside the platform: what the kernel part offers the other parts.
// Programs never include this; they see only platform/include/.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ---- The one clock -------------------------------------------------------
// Milliseconds. Real time (since the process started) unless virtual time
// is switched on, in which case only AdvanceClock moves it.
uint32_t Now();
bool IsVirtualTime();
void SetVirtualTime(bool on);
void AdvanceClock(uint32_t to);  // virtual time only; never moves backwards

// ---- Device events -------------------------------------------------------
// A callback run on the program's thread (by the message pump) once the
// clock reaches `when`. Drives use it for "play ends at" and similar. Safe
// to call from any thread.
using EventId = uint32_t;
EventId ScheduleAt(uint32_t when, std::function<void()> callback);
void CancelEvent(EventId id);
uint32_t NextEventDue();  // UINT32_MAX when nothing is scheduled
bool RunDueEvents();      // runs what is due; true if it ran anything

// ---- Configuration -------------------------------------------------------
// A platform setting (TAMBORO_ROOT, TAMBORO_HOST, ...): the environment
// first, then the platform settings file in the prefix, then `fallback`.
std::string Config(const char* key, const char* fallback = "");
std::string RootDir();        // the prefix; created on first use
std::string WindowsDirHost(); // <prefix>/drive_c/WINDOWS, created on first use
std::string ExecutableDir();  // the host directory holding the running program
std::string ProgramName();    // the running program's base name, upper case ("TAMBORO.EXE")

namespace kernel {
// One setting of the platform settings file.
struct ConfigEntry {
    std::string key, value;
    int line = 0;
};
// Reads the text of a platform settings file; false with *error ("line N:
// why: 'the line'") at the first line that is no setting, comment or blank.
bool ParseConfigFile(const std::string& text, std::vector<ConfigEntry>* entries, std::string* error);
// Where the value Config gives for `key` comes from when that is the
// settings file ("<file>, line N"); empty for the environment or no value.
std::string ConfigOrigin(const std::string& key);
}  // namespace kernel

// ---- Outside input ----------------------------------------------------------
// Reads the file at `path` whole, when it is a regular file of at most
// `limit` bytes; otherwise false, with `error` naming the file and why (it
// cannot be opened, is a directory or a device, or is too large).
bool ReadWholeFile(const std::string& path, size_t limit, std::string* text, std::string* error);
// Outside text fit to quote in a message: control bytes (NUL too) and bytes
// that are no UTF-8 as \xNN, long text cut short with "...".
std::string Printable(std::string_view text);
// A platform setting that cannot be used: says `message` on stderr and ends
// the process with code 2.
// A message starting with a setting's name says where a value from the
// settings file came from.
[[noreturn]] void ConfigFailure(const std::string& message);
// Checks at start that the setting `key` (TAMBORO_DEVLOG, TAMBORO_AUDIO)
// names a regular file that can be written, or one that can be made; else
// a message naming the setting and why, exit code 2. Nothing is created.
void CheckOutputSetting(const char* key);

// DOS paths. HostPath maps "C:\WINDOWS\TAMBORO.INI", "A:SETUP.INF", a
// relative name (against the current DOS directory) or a bare name to a
// host path, matching each component case-insensitively against what
// exists. DosPath maps a host path back (empty when no drive holds it).
std::string HostPath(const char* dosPath);
std::string DosPath(const std::string& hostPath);

// ASCII case folding, as the DOS file system (and the interface's names of
// classes, resources and keys) compare without case.
namespace kernel {
std::string UpperAscii(std::string s);
std::string LowerAscii(std::string s);
// The programs' text is the ANSI code page (1252); the host's file names,
// the desktop's texts and the bus's are UTF-8. These convert at the
// boundary, both ways.
std::string AnsiToUtf8(const std::string& ansi);
// The character (Unicode code point) of one ANSI byte.
unsigned AnsiCodePoint(unsigned char c);
// False (and `ansi` untouched) for text that is not well-formed UTF-8 or
// holds a character the code page has not.
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi);
bool IsUtf8(const std::string& text);
// A host file name as the programs see it: its ANSI spelling, or its own
// bytes when the code page cannot show it, so that the name given back
// still reaches the file (HostPath tries the bytes as they stand too).
std::string HostNameToAnsi(const std::string& name);
// The first character of UTF-8 text (typed text) as ANSI, 0 when the code
// page has none; `used` is the bytes it took (0 at the end of the text).
char Utf8CharToAnsi(const char* utf8, size_t* used);
}  // namespace kernel

// ---- Handles -------------------------------------------------------------
// 16-bit handle values for platform objects of one table.
template <class T>
class HandleTable {
public:
    uint16_t Add(T* object) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slots_.empty()) slots_.push_back(nullptr);  // 0 is never a handle
        for (size_t tries = 0; tries < 65535; ++tries) {
            next_ = next_ >= 65535 ? 1 : next_ + 1;
            if (next_ >= slots_.size()) slots_.resize(next_ + 1, nullptr);
            if (!slots_[next_]) {
                slots_[next_] = object;
                return static_cast<uint16_t>(next_);
            }
        }
        return 0;
    }
    T* Get(uint16_t h) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return h < slots_.size() ? slots_[h] : nullptr;
    }
    T* Remove(uint16_t h) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (h >= slots_.size()) return nullptr;
        T* o = slots_[h];
        slots_[h] = nullptr;
        return o;
    }
    template <class F>
    void ForEach(F f) const {
        std::vector<std::pair<uint16_t, T*>> copy;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 1; i < slots_.size(); ++i)
                if (slots_[i]) copy.emplace_back(static_cast<uint16_t>(i), slots_[i]);
        }
        for (auto& [h, o] : copy) f(h, o);
    }

private:
    mutable std::mutex mutex_;
    std::vector<T*> slots_;
    size_t next_ = 0;
};

// ---- Global memory test hook ---------------------------------------------
// When set, GlobalAlloc and GlobalReAlloc ask it first; returning true makes
// that allocation fail. Tests use it to make chosen allocations fail.
using AllocFailHook = std::function<bool(DWORD bytes, UINT flags)>;
void SetAllocFailHook(AllocFailHook hook);
size_t LiveGlobalBlocks();

// ---- File reading test hook ---------------------------------------------
// When set, every _lread asks it first; returning true makes that read fail
// (HFILE_ERROR). Tests use it to fail a read, or to let time pass while a
// program copies.
using FileReadHook = std::function<bool(HFILE file)>;
void SetFileReadHook(FileReadHook hook);

// ---- Declared resources --------------------------------------------------
struct MenuResource {
    std::vector<ResMenuItem> items;
};
const char* FindStringResource(UINT id);
const MenuResource* FindMenuResource(LPCSTR name);
const ResPicture* FindBitmapResource(LPCSTR name);
const ResPicture* FindIconResource(LPCSTR name);
bool SameResourceName(LPCSTR a, LPCSTR b);  // numbers by value, texts without case

// ---- Instances and programs ----------------------------------------------
// Takes the per-program lock on the host; true when another process of the
// same program already holds it (then this one has a previous instance).
bool AcquireInstanceLock(const std::string& programName);

// A program built into the platform, started by WinExec by its name
// ("PROGMAN.EXE" or "PROGMAN"). `start` runs on the program's thread and
// returns at once (it creates its windows and returns); nonzero on success.
// `replace` false keeps a program already registered under the name.
void RegisterBuiltinProgram(const std::string& name, std::function<bool(const char* args)> start,
                            bool replace = true);
// Registers the platform's own built-in programs (Program Manager, in
// platform/shell) unless a program or test registered its own under the
// same name; WinExec calls it once before it looks a name up, so a program
// gets them without naming them.
void RegisterPlatformPrograms();

}  // namespace plat
