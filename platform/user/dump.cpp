// The window tree as JSON lines for the automation script's `dump`.
#include <cstdio>

#include "user/core.h"

using namespace plat;
using namespace plat::user;

// Turns the window tree into text, one JSON object per line. The dump walks the top-level list
// from its last entry to its first, and each window appends its own line before recursing into its
// children, so a parent's line precedes its children's. Handles that no longer resolve to a window
// are skipped. Class names and window text pass through the escaping here, which keeps a line
// break inside them from splitting a record.
std::string plat::user::JsonString(const std::string& s) {
    std::string r = "\"";
    // Unsigned matters: as a negative char, a byte from 0x80 up would pass the < 0x20 test.
    for (unsigned char ch : s) {
        switch (ch) {
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            default:
                if (ch < 0x20) {
                    char b[8];
                    snprintf(b, sizeof b, "\\u%04x", ch);
                    r += b;
                } else if (ch >= 0x80) {  // ANSI (Latin-1) text becomes UTF-8
                    // Two bytes are enough up to 0xFF: 0xE9 becomes 0xC3 0xA9.
                    r += char(0xC0 | (ch >> 6));
                    r += char(0x80 | (ch & 0x3F));
                } else {
                    r += char(ch);
                }
        }
    }
    return r + "\"";
}

namespace {

std::string Rect(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
}

void DumpOne(Window* w, std::string& out) {
    std::string j = "{";
    j += "\"hwnd\":" + std::to_string(w->hwnd.v);
    // Without WS_CHILD the parent is written as 0, whatever the field holds.
    j += ",\"parent\":" + std::to_string((w->style & WS_CHILD) ? w->parent.v : 0);
    j += ",\"owner\":" + std::to_string(w->owner.v);
    j += ",\"class\":" + JsonString(w->cls->name);
    j += ",\"id\":" + std::to_string(w->id);
    j += ",\"text\":" + JsonString(w->text);
    j += ",\"rect\":" + Rect(ScreenRect(w));
    j += ",\"client\":" + Rect(ScreenClientRect(w));
    j += std::string(",\"visible\":") + (IsReallyVisible(w) ? "true" : "false");
    // Only the window's own style bit counts; a disabled parent does not show here.
    j += std::string(",\"enabled\":") + ((w->style & WS_DISABLED) ? "false" : "true");
    j += std::string(",\"focus\":") + (FocusWindow() == w->hwnd ? "true" : "false");
    j += std::string(",\"minimized\":") + (w->minimized ? "true" : "false");
    // The object is still open, so anything appended must begin with a comma.
    if (w->dumpExtra) w->dumpExtra(j);
    if (w->sysMenu) j += ",\"menu\":" + MenuJson(w->sysMenu);
    j += "}\n";
    out += j;
    for (HWND ch : w->children)
        if (Window* c = Get(ch)) DumpOne(c, out);
}

}  // namespace

std::string plat::user::DumpWindows() {
    EnsureInit();
    std::string out;
    auto tops = C().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (Window* w = Get(*it)) DumpOne(w, out);
    return out;
}
