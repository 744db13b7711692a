// The automation script: parsing its lines into input events and commands,
// and carrying them out one step at a time.
//
// Lines (one command each; words are not case-sensitive):
//   wait MS | move X Y | down X Y | up X Y | click X Y | rdown X Y | rup X Y
//   rclick X Y | key K | keydown K | keyup K | type TEXT | insert FILE | eject
//   shot FILE.png | dump FILE
// A line whose first non-blank character is '#' is a comment, and so is the
// rest of a line from a '#' that follows a blank -- except on a `type` line,
// whose text runs to the end of the line so that '#' can be typed.
#include <windows.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

#include "drives/drives.h"
#include "host/hosts.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host::script {

namespace {

// Keys of the US layout beyond letters and digits (their public VK values).
constexpr unsigned kVkOem1 = 0xBA;       // ; :
constexpr unsigned kVkOemPlus = 0xBB;    // = +
constexpr unsigned kVkOemComma = 0xBC;   // , <
constexpr unsigned kVkOemMinus = 0xBD;   // - _
constexpr unsigned kVkOemPeriod = 0xBE;  // . >
constexpr unsigned kVkOem2 = 0xBF;       // / ?
constexpr unsigned kVkOem3 = 0xC0;       // ` ~
constexpr unsigned kVkOem4 = 0xDB;       // [ {
constexpr unsigned kVkOem5 = 0xDC;       // \ |
constexpr unsigned kVkOem6 = 0xDD;       // ] }
constexpr unsigned kVkOem7 = 0xDE;       // ' "

struct NamedKey {
    const char* name;
    unsigned vk;
    char ch;  // what the key types on its own
};

const NamedKey kNamedKeys[] = {
    {"TAB", VK_TAB, '\t'},      {"ENTER", VK_RETURN, '\r'}, {"RETURN", VK_RETURN, '\r'},
    {"ESCAPE", VK_ESCAPE, 27},  {"ESC", VK_ESCAPE, 27},     {"SPACE", VK_SPACE, ' '},
    {"BACK", VK_BACK, 8},       {"BACKSPACE", VK_BACK, 8},  {"LEFT", VK_LEFT, 0},
    {"RIGHT", VK_RIGHT, 0},     {"UP", VK_UP, 0},           {"DOWN", VK_DOWN, 0},
    {"PRIOR", VK_PRIOR, 0},     {"PGUP", VK_PRIOR, 0},      {"NEXT", VK_NEXT, 0},
    {"PGDN", VK_NEXT, 0},       {"HOME", VK_HOME, 0},       {"END", VK_END, 0},
    {"INSERT", VK_INSERT, 0},   {"DELETE", VK_DELETE, 0},   {"DEL", VK_DELETE, 0},
    {"SHIFT", VK_SHIFT, 0},     {"CTRL", VK_CONTROL, 0},    {"CONTROL", VK_CONTROL, 0},
    {"ALT", VK_MENU, 0},        {"MENU", VK_MENU, 0},       {"PAUSE", VK_PAUSE, 0},
    {"CAPSLOCK", VK_CAPITAL, 0}, {"NUMLOCK", VK_NUMLOCK, 0},
    {"MEDIA_PLAY_PAUSE", VK_MEDIA_PLAY_PAUSE, 0}, {"MEDIA_STOP", VK_MEDIA_STOP, 0},
    {"MEDIA_NEXT", VK_MEDIA_NEXT_TRACK, 0}, {"MEDIA_PREV", VK_MEDIA_PREV_TRACK, 0},
};

// Punctuation of the US layout: the key, and the character with and
// without shift.
struct Punct {
    unsigned vk;
    char plain;
    char shifted;
};
const Punct kPunct[] = {
    {kVkOem1, ';', ':'},      {kVkOemPlus, '=', '+'}, {kVkOemComma, ',', '<'},
    {kVkOemMinus, '-', '_'},  {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},
    {kVkOem3, '`', '~'},      {kVkOem4, '[', '{'},    {kVkOem5, '\\', '|'},
    {kVkOem6, ']', '}'},      {kVkOem7, '\'', '"'},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

// The key that types `c` on the US layout, and whether shift is needed.
// False for a character no key types (it is then sent with key 0).
bool KeyForChar(char c, unsigned* vk, bool* shift) {
    unsigned char u = static_cast<unsigned char>(c);
    *shift = false;
    if (u >= 'a' && u <= 'z') { *vk = u - 'a' + 'A'; return true; }
    if (u >= 'A' && u <= 'Z') { *vk = u; *shift = true; return true; }
    if (u >= '0' && u <= '9') { *vk = u; return true; }
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == c) { *vk = '0' + d; *shift = true; return true; }
    switch (c) {
        case ' ': *vk = VK_SPACE; return true;
        case '\t': *vk = VK_TAB; return true;
        case '\r': case '\n': *vk = VK_RETURN; return true;
        default: break;
    }
    for (const Punct& p : kPunct) {
        if (p.plain == c) { *vk = p.vk; return true; }
        if (p.shifted == c) { *vk = p.vk; *shift = true; return true; }
    }
    return false;
}

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// "shift+TAB", "alt+F4", "ctrl+shift+A", "a", "F10".
bool ParseKey(const std::string& written, Modifiers* mods, unsigned* vk, char* ch,
              std::string* why) {
    std::string rest = written;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string mod = plat::kernel::UpperAscii(rest.substr(0, plus));
        if (mod == "SHIFT") mods->shift = true;
        else if (mod == "CTRL" || mod == "CONTROL") mods->ctrl = true;
        else if (mod == "ALT") mods->alt = true;
        else { *why = "unknown modifier '" + Printable(rest.substr(0, plus)) + "'"; return false; }
        rest = rest.substr(plus + 1);
    }
    std::string name = plat::kernel::UpperAscii(rest);
    *ch = 0;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        *vk = unsigned(name[0]);
        *ch = mods->shift ? name[0] : char(std::tolower(static_cast<unsigned char>(name[0])));
    } else if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        *vk = unsigned(name[0]);
        *ch = mods->shift ? kShiftedDigits[name[0] - '0'] : name[0];
    } else if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
               name.find_first_not_of("0123456789", 1) == std::string::npos &&
               std::stoi(name.substr(1)) >= 1 && std::stoi(name.substr(1)) <= 12) {
        *vk = VK_F1 + unsigned(std::stoi(name.substr(1)) - 1);
    } else {
        const NamedKey* found = nullptr;
        for (const NamedKey& k : kNamedKeys)
            if (name == k.name) found = &k;
        if (!found) { *why = "unknown key '" + Printable(rest) + "'"; return false; }
        *vk = found->vk;
        *ch = found->ch;
    }
    // Control with a letter types the control character; a key typed with
    // Alt still carries its character (USER makes it WM_SYSCHAR).
    if (mods->ctrl) {
        if (*vk >= 'A' && *vk <= 'Z') *ch = char(*vk - 'A' + 1);
        else if (*vk != VK_RETURN && *vk != VK_ESCAPE && *vk != VK_BACK) *ch = 0;
    }
    return true;
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size() || s.find_first_not_of("0123456789", i) != std::string::npos) return false;
    if (s.size() > 12) return false;
    long long v = std::stoll(s);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// UTF-8 text (as scripts are written) to the programs' 8-bit characters
// (Latin-1). False when a character has no 8-bit form.
bool ToLatin1(const std::string& utf8, std::string* out) {
    out->clear();
    for (const char* p = utf8.c_str(); *p;) {
        size_t used = 0;
        char c = AnsiChar(p, &used);
        if (!c) return false;
        out->push_back(c);
        p += used;
    }
    return true;
}

void AddKey(std::vector<Action>& out, const Action& base, unsigned vk, bool down, char ch) {
    Action a = base;
    a.type = Action::Key;
    a.vk = vk;
    a.down = down;
    a.ch = down ? ch : 0;  // releasing a key types nothing
    out.push_back(a);
}

// Key presses for `key`, `keydown`, `keyup`: modifiers go down first and
// come up last.
void AddKeyStroke(std::vector<Action>& out, const Action& base, const Modifiers& m, unsigned vk,
                  char ch, bool press, bool release) {
    const unsigned order[] = {VK_CONTROL, VK_MENU, VK_SHIFT};
    const bool on[] = {m.ctrl, m.alt, m.shift};
    if (press) {
        for (int i = 0; i < 3; ++i)
            if (on[i]) AddKey(out, base, order[i], true, 0);
        AddKey(out, base, vk, true, ch);
    }
    if (release) {
        AddKey(out, base, vk, false, 0);
        for (int i = 2; i >= 0; --i)
            if (on[i]) AddKey(out, base, order[i], false, 0);
    }
}

bool ParseLine(const std::string& raw, int number, std::vector<Action>& out, POINT& cursor,
               std::string* error) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return true;
    size_t wordEnd = line.find_first_of(" \t", start);
    std::string word = line.substr(start, wordEnd == std::string::npos ? std::string::npos
                                                                      : wordEnd - start);
    std::string command = plat::kernel::UpperAscii(word);

    Action base;
    base.line = number;
    base.text = line.substr(start);
    auto fail = [&](const std::string& why) {
        *error = LineMessage(base, why);
        return false;
    };

    if (command == "TYPE") {
        std::string text;
        if (wordEnd != std::string::npos) text = line.substr(wordEnd + 1);
        if (text.empty()) return fail("missing text to type");
        std::string latin;
        if (!ToLatin1(text, &latin)) return fail("text has a character the programs cannot type");
        for (char c : latin) {
            unsigned vk = 0;
            bool shift = false;
            if (!KeyForChar(c, &vk, &shift)) {
                vk = 0;  // a character beyond the keyboard: sent as itself
            }
            Modifiers m;
            m.shift = shift;
            AddKeyStroke(out, base, m, vk, c == '\n' ? '\r' : c, true, true);
        }
        return true;
    }

    // Other lines may end in a comment.
    std::string body = line.substr(start);
    for (size_t i = 1; i < body.size(); ++i)
        if (body[i] == '#' && (body[i - 1] == ' ' || body[i - 1] == '\t')) {
            body.resize(i);
            break;
        }
    std::vector<std::string> w = Words(body);
    size_t args = w.size() - 1;
    auto wantArgs = [&](size_t n, const char* what) {
        if (args < n) return fail(std::string("missing ") + what);
        if (args > n) return fail("too many arguments");
        return true;
    };

    if (command == "WAIT") {
        if (!wantArgs(1, "milliseconds")) return false;
        long long ms;
        if (!ParseInt(w[1], 0, INT32_MAX, &ms)) return fail("bad number '" + Printable(w[1]) + "'");
        Action a = base;
        a.type = Action::Wait;
        a.ms = uint32_t(ms);
        out.push_back(a);
        return true;
    }
    if (command == "MOVE" || command == "DOWN" || command == "UP" || command == "CLICK" ||
        command == "RDOWN" || command == "RUP" || command == "RCLICK") {
        if (!wantArgs(2, "coordinates X Y")) return false;
        long long x, y;
        if (!ParseInt(w[1], -32768, 32767, &x)) return fail("bad number '" + Printable(w[1]) + "'");
        if (!ParseInt(w[2], -32768, 32767, &y)) return fail("bad number '" + Printable(w[2]) + "'");
        Action a = base;
        a.x = int(x);
        a.y = int(y);
        // A real pointer gets to a point before it presses there.
        if (command == "MOVE" || cursor.x != a.x || cursor.y != a.y) {
            a.type = Action::Move;
            out.push_back(a);
            cursor = POINT{a.x, a.y};
        }
        if (command == "MOVE") return true;
        a.type = Action::Button;
        a.button = command[0] == 'R' ? 1 : 0;
        std::string what = command[0] == 'R' ? command.substr(1) : command;
        if (what == "DOWN" || what == "CLICK") {
            a.down = true;
            out.push_back(a);
        }
        if (what == "UP" || what == "CLICK") {
            a.down = false;
            out.push_back(a);
        }
        return true;
    }
    if (command == "KEY" || command == "KEYDOWN" || command == "KEYUP") {
        if (!wantArgs(1, "key name")) return false;
        Modifiers m;
        unsigned vk;
        char ch;
        std::string why;
        if (!ParseKey(w[1], &m, &vk, &ch, &why)) return fail(why);
        AddKeyStroke(out, base, m, vk, ch, command != "KEYUP", command != "KEYDOWN");
        return true;
    }
    if (command == "INSERT" || command == "SHOT" || command == "DUMP") {
        // The file name is the rest of the line (it may hold blanks).
        std::string file = body.substr(word.size());
        size_t b = file.find_first_not_of(" \t");
        size_t e = file.find_last_not_of(" \t");
        if (b == std::string::npos) return fail("missing file name");
        Action a = base;
        a.type = command == "INSERT" ? Action::Insert
                 : command == "SHOT" ? Action::Shot
                                     : Action::Dump;
        a.file = file.substr(b, e - b + 1);
        out.push_back(a);
        return true;
    }
    if (command == "EJECT") {
        if (!wantArgs(0, "")) return false;
        Action a = base;
        a.type = Action::Eject;
        out.push_back(a);
        return true;
    }
    return fail("unknown command '" + Printable(word) + "'");
}

}  // namespace

}  // namespace plat::host::script

namespace plat::host {

unsigned PunctuationVk(char plain) {
    for (const script::Punct& p : script::kPunct)
        if (p.plain == plain) return p.vk;
    return 0;
}

// Typed text is UTF-8; the programs' characters are ANSI (code page 1252).
char AnsiChar(const char* utf8, size_t* used) { return kernel::Utf8CharToAnsi(utf8, used); }

}  // namespace plat::host

namespace plat::host::script {

std::string LineMessage(const Action& a, const std::string& reason) {
    return "script line " + std::to_string(a.line) + ": " + Printable(a.text) + ": " + reason;
}

bool Parse(const std::string& text, std::vector<Action>* actions, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    POINT cursor{INT_MIN, INT_MIN};
    actions->clear();
    while (std::getline(in, line)) {
        ++number;
        if (!ParseLine(line, number, *actions, cursor, error)) return false;
    }
    return true;
}

Step Run::Next(uint32_t deadline, std::string* error) {
    if (!waiting_) {
        if (next_ >= actions_.size()) return Step::Finished;
        const Action& a = actions_[next_++];
        switch (a.type) {
            case Action::Move:
                user::MouseMove(a.x, a.y);
                return Step::Done;
            case Action::Button:
                user::MouseButton(a.x, a.y, a.button, a.down);
                return Step::Done;
            case Action::Key:
                user::Key(UINT(a.vk), a.down, a.ch);
                return Step::Done;
            case Action::Wait:
                waiting_ = true;
                waitEnd_ = Now() + a.ms;
                break;  // and start advancing at once
            case Action::Insert: {
                std::string why;
                if (!drives::Insert(ScriptPath(a.file), &why)) {
                    *error = LineMessage(a, why.empty() ? "cannot insert the disc" : why);
                    return Step::Failed;
                }
                return Step::Done;
            }
            case Action::Eject: {
                std::string why;
                if (!drives::Eject(&why)) {
                    *error = LineMessage(a, why.empty() ? "cannot eject" : why);
                    return Step::Failed;
                }
                return Step::Done;
            }
            case Action::Shot: {
                gdi::Surface screen;
                ComposeInto(screen);
                std::string why;
                if (!WritePng(ScriptPath(a.file), screen, &why)) {
                    *error = LineMessage(a, why);
                    return Step::Failed;
                }
                return Step::Done;
            }
            case Action::Dump: {
                std::string path = ScriptPath(a.file);
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << user::DumpWindows();
                out.close();
                if (!out) {
                    *error = LineMessage(a, "cannot write " + Printable(path));
                    return Step::Failed;
                }
                return Step::Done;
            }
        }
    }
    // A running wait: move the clock to the next thing due, or to the end of
    // the wait. Work that is due but not taken (a modal loop that filters
    // messages) must not stall the script, so time then moves by 1 ms.
    uint32_t now = Now();
    uint32_t to = waitEnd_;
    if (deadline <= now) to = std::min(waitEnd_, now + 1);
    else if (deadline < to) to = deadline;
    if (to > now) AdvanceClock(to);
    if (Now() >= waitEnd_) waiting_ = false;
    return Step::Done;
}

}  // namespace plat::host::script
