// WinHelp and the help viewer.
//
// WinHelp opens the viewer, a window of its own on the screen (class
// "MS_WINHELP"), at a topic of a help file: the contents page for
// HELP_CONTENTS, a numbered topic for HELP_CONTEXT, a keyword's topic for
// HELP_KEY; HELP_QUIT closes it. The viewer shows one topic at a time in a
// scrolling page, below a row of buttons: Contents, Back (the topics seen
// before), << and >> (the topics before and after in the file). Links are
// green and underlined; a click follows them. The page scrolls with its
// scroll bar, the wheel and the keys (arrows, Page Up and Down, Home, End).
// Tab moves a focus mark over the links and Enter follows the marked one.
//
// The help file is a text file in our own format (platform/shell/README.md),
// found the way OpenFile finds a bare name: the current directory, the
// program's directory, the Windows directory and its SYSTEM directory.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "user/user.h"

namespace {

// Turns marked-up text into topics and shows them in a single window. WinHelp loads a file when
// its name differs from the loaded one or the last load failed, picks a topic and passes its index
// to ShowTopic, which has LayOut break the topic into placed pieces of text. Painting, mouse hits,
// link focus and the JSON description of the page all work from those pieces, shifted by the
// scroll offset. The window procedures and WinHelp share one global Viewer, which lives from
// OpenViewer until the frame gets WM_DESTROY; a pointer to it is dead after that.
const char kFrameClass[] = "MS_WINHELP";
const char kPageClass[] = "TamboroHelpPage";

constexpr int kBarHeight = 28;    // the button row
constexpr int kScrollWidth = 17;
constexpr int kMargin = 10;
constexpr int kLineStep = 16;     // pixels a line of scrolling moves

// The four button ids must stay consecutive and in this order: OpenViewer numbers the buttons
// ID_CONTENTS + i, and UpdateButtons addresses them by the same index.
enum ButtonId { ID_CONTENTS = 1, ID_BACK = 2, ID_PREV = 3, ID_NEXT = 4, ID_PAGE = 10, ID_SCROLL = 11 };

// ---- The help file -----------------------------------------------------------

struct Run {
    std::string text;
    std::string link;  // the topic a link leads to; empty for plain text
};

enum class BlockKind { Paragraph, Bullet, Heading };

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    std::vector<Run> runs;
};

struct Topic {
    std::string id;     // upper case
    std::string title;
    std::vector<std::string> keywords;
    std::vector<Block> blocks;
};

// Topics refer to one another by id rather than by index, so a link, a context number or the
// contents entry may name a topic that comes later in the file or does not exist; FindTopic
// settles that at the time of use.
struct HelpFile {
    std::string name;   // as the program named it, upper case
    std::string title = "Help";
    std::vector<Topic> topics;
    std::string contents;  // the contents topic's id
    std::map<DWORD, std::string> contexts;
};

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "Text with a {link|TOPIC} in it" as runs.
std::vector<Run> ParseRuns(const std::string& text) {
    std::vector<Run> runs;
    std::string plain;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            // Both marks are sought from the brace onwards, and the bar must come before the
            // closing brace. In "{a} {b|C}" the first brace fails this test and is kept as plain
            // text, while the second becomes a link to C. A brace without its partners is
            // therefore shown as written.
            size_t bar = text.find('|', i);
            size_t close = text.find('}', i);
            if (bar != std::string::npos && close != std::string::npos && bar < close) {
                if (!plain.empty()) runs.push_back(Run{plain, ""});
                plain.clear();
                // The target is trimmed and put in upper case because FindTopic compares ids
                // exactly, and Parse stores them in upper case. The shown text keeps its blanks;
                // LayOut takes care of those.
                runs.push_back(Run{text.substr(i + 1, bar - i - 1), plat::kernel::UpperAscii(Trim(text.substr(bar + 1, close - bar - 1)))});
                i = close + 1;
                continue;
            }
        }
        plain += text[i++];
    }
    if (!plain.empty()) runs.push_back(Run{plain, ""});
    return runs;
}

// Works line by line: text lines gather in `paragraph` until a blank line, a command, a bullet or
// a heading ends it, and flush then stores the block in the current topic. Unknown commands are
// skipped, though they still end the paragraph.
HelpFile Parse(const std::string& name, const std::string& source) {
    HelpFile file;
    file.name = plat::kernel::UpperAscii(name);
    Topic* topic = nullptr;
    std::string paragraph;
    BlockKind kind = BlockKind::Paragraph;
    // Text met before the first topic is dropped here. The kind falls back to Paragraph after each
    // flush, so a caller has to set Bullet or Heading after flushing the previous block, not
    // before.
    auto flush = [&] {
        if (topic && !Trim(paragraph).empty()) topic->blocks.push_back(Block{kind, ParseRuns(Trim(paragraph))});
        paragraph.clear();
        kind = BlockKind::Paragraph;
    };
    size_t pos = 0;
    // The test is <= so that the last line is handled without a newline too: nl becomes the size,
    // pos the size plus one, and the loop ends. Text ending in a newline gives one more, empty
    // line, which does no harm.
    while (pos <= source.size()) {
        size_t nl = source.find('\n', pos);
        if (nl == std::string::npos) nl = source.size();
        std::string line = source.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        // A comment line is passed over without a flush, so a paragraph continues across it.
        if (!t.empty() && t[0] == ';') continue;
        if (!t.empty() && t[0] == '.') {
            // The pending text belongs to the topic before this command, so it has to be stored
            // before .TOPIC moves the pointer.
            flush();
            size_t sp = t.find_first_of(" \t");
            std::string word = plat::kernel::UpperAscii(t.substr(0, sp));
            std::string rest = sp == std::string::npos ? "" : Trim(t.substr(sp));
            if (word == ".TITLE") {
                file.title = rest;
            } else if (word == ".TOPIC") {
                size_t s2 = rest.find_first_of(" \t");
                Topic nt;
                nt.id = plat::kernel::UpperAscii(rest.substr(0, s2));
                // The id runs to the first blank and the rest is the title: ".TOPIC print Printing
                // a page" gives PRINT and "Printing a page". With no title the id serves as one.
                nt.title = s2 == std::string::npos ? nt.id : Trim(rest.substr(s2));
                file.topics.push_back(nt);
                // Adding to the vector may move its elements, so the pointer is taken afresh after
                // each push; a pointer to an earlier topic must not be kept.
                topic = &file.topics.back();
                // The first topic is the contents page unless a .CONTENTS line names another,
                // whether that line comes before or after it.
                if (file.contents.empty()) file.contents = topic->id;
            } else if (word == ".CONTENTS") {
                file.contents = plat::kernel::UpperAscii(rest);
            } else if (word == ".CONTEXT") {
                size_t s2 = rest.find_first_of(" \t");
                // A line without a topic after the number is ignored. A number given twice leads
                // to the later topic.
                if (s2 != std::string::npos)
                    file.contexts[(DWORD)strtoul(rest.c_str(), nullptr, 10)] = plat::kernel::UpperAscii(Trim(rest.substr(s2)));
            } else if (word == ".KEYWORDS" && topic) {
                size_t start = 0;
                // Keywords are parted by semicolons and empty ones dropped: "print; page;;" gives
                // PRINT and PAGE. A second .KEYWORDS line adds to the topic's list.
                while (start <= rest.size()) {
                    size_t semi = rest.find(';', start);
                    if (semi == std::string::npos) semi = rest.size();
                    std::string k = Trim(rest.substr(start, semi - start));
                    if (!k.empty()) topic->keywords.push_back(plat::kernel::UpperAscii(k));
                    start = semi + 1;
                }
            }
            continue;
        }
        if (t.empty()) {
            flush();
            continue;
        }
        if (t.rfind("- ", 0) == 0) {
            flush();
            // A bullet stays open after its first line: the following text lines join it until
            // something flushes.
            kind = BlockKind::Bullet;
            paragraph = t.substr(2);
            continue;
        }
        if (t.rfind("# ", 0) == 0) {
            flush();
            kind = BlockKind::Heading;
            paragraph = t.substr(2);
            // A heading is one line long, so it is stored at once and the next line starts a new
            // paragraph.
            flush();
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += t;
    }
    flush();
    return file;
}

// Returns false when the file cannot be opened. A read error ends the loop as the end of the file
// does, and the bytes read until then are passed on for LooksLikeHelp to judge.
bool ReadHelpFile(const char* name, std::string* out) {
    OFSTRUCT info{};
    HFILE f = OpenFile(name, &info, OF_READ | OF_SHARE_DENY_NONE);
    if (f == HFILE_ERROR) return false;
    out->clear();
    char buffer[4096];
    for (;;) {
        UINT n = _lread(f, buffer, sizeof buffer);
        if (n == 0 || n == (UINT)-1) break;
        out->append(buffer, n);
        if (n < sizeof buffer) break;
    }
    _lclose(f);
    return true;
}

// ---- The viewer ------------------------------------------------------------------

// A laid-out piece of a topic: a word (or a few) drawn at a place.
struct Piece {
    RECT rect;  // page coordinates (before scrolling)
    std::string text;
    std::string link;
    int font = 0;  // 0 body, 1 title, 2 heading
};

// The handles and fonts belong to this object's window; `current`, `history` and `focusLink` are
// indexes, the first two into file.topics and the last into pieces. They lose their meaning when
// those vectors are replaced, which is why WinHelp resets the first two on loading and LayOut the
// last.
struct Viewer {
    HWND frame;
    HWND page;
    HWND scroll;
    HWND buttons[4];
    HelpFile file;
    bool loaded = false;
    int current = -1;              // topic index
    std::vector<int> history;      // for Back
    std::vector<Piece> pieces;
    int height = 0;                // of the laid-out topic
    int offset = 0;                // scrolled
    int focusLink = -1;            // piece index of the marked link
    HFONT fonts[3];
    HFONT linkFont;
    HFONT buttonFont;
};

Viewer* viewer = nullptr;

// Expects an upper-case id. With two topics of the same id the first in the file wins; -1 means
// there is none.
int FindTopic(const HelpFile& f, const std::string& id) {
    for (size_t i = 0; i < f.topics.size(); ++i)
        if (f.topics[i].id == id) return (int)i;
    return -1;
}

// Negative heights ask for a character height in pixels. The order of fonts[] is that of
// Piece::font: body, title, heading. Links share one underlined font of body size, even within a
// heading.
void MakeFonts(Viewer* v) {
    v->fonts[0] = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    v->fonts[1] = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    v->fonts[2] = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    v->linkFont = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    v->buttonFont = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}

void FreeFonts(Viewer* v) {
    for (HFONT f : v->fonts) DeleteObject(f);
    DeleteObject(v->linkFont);
    DeleteObject(v->buttonFont);
}

int ViewWidth(Viewer* v) {
    RECT r;
    GetClientRect(v->page, &r);
    // The scroll bar sits one pixel over the page's right edge, hence the + 1: a client width of
    // 392 leaves 376 for text. The floor of 40 keeps the line width in LayOut positive.
    return std::max(40, (int)r.right - kScrollWidth + 1);
}

int ViewHeight(Viewer* v) {
    RECT r;
    GetClientRect(v->page, &r);
    return r.bottom;
}

HFONT FontFor(Viewer* v, const Piece& p) { return p.link.empty() ? v->fonts[p.font] : v->linkFont; }

// Fills `pieces` and `height` for the current topic from the width of the page. It must run again
// whenever the topic changes, and before UpdateScroll, which depends on the new height.
void LayOut(Viewer* v) {
    v->pieces.clear();
    // The mark is an index into the pieces just cleared, so it cannot outlive them.
    v->focusLink = -1;
    int width = ViewWidth(v) - 2 * kMargin;
    HDC dc = GetDC(HWND());
    int y = 8;
    auto lineHeight = [&](int font) {
        SelectObject(dc, v->fonts[font]);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        return (int)tm.tmHeight;
    };
    // Keeps the font the context came with before flow or lineHeight selects another; it is put
    // back before the context is released.
    HGDIOBJ old = SelectObject(dc, v->fonts[0]);
    // Sets runs word by word from `indent`, wrapping at `width`, and leaves y below the last line.
    // Runs of blanks shrink to one gap, and blanks at the start of a line vanish.
    auto flow = [&](const std::vector<Run>& runs, int font, int indent) {
        int lh = lineHeight(font);
        int x = indent;
        bool lineEmpty = true;
        bool space = false;  // a space before the next word (it may end the run before)
        for (const Run& run : runs) {
            size_t i = 0;
            while (i < run.text.size()) {
                while (i < run.text.size() && run.text[i] == ' ') ++i, space = true;
                size_t wordStart = i;
                while (i < run.text.size() && run.text[i] != ' ') ++i;
                std::string word = run.text.substr(wordStart, i - wordStart);
                // Reached when a run ends in blanks. `space` stays set, so in "see {this|X}." the
                // link is set apart from "see", while the full stop, with no blank before it, sits
                // close against the link.
                if (word.empty()) continue;
                Piece probe{RECT{}, word, run.link, font};
                SelectObject(dc, FontFor(v, probe));
                SIZE ws{}, ss{};
                GetTextExtentPoint(dc, word.c_str(), (int)word.size(), &ws);
                GetTextExtentPoint(dc, " ", 1, &ss);
                int gap = (space && !lineEmpty) ? ss.cx : 0;
                // With a width of 356, a word of 20 pixels at x 340 after a gap of 3 would end at
                // 363, so it goes to the next line. The lineEmpty test lets a word wider than the
                // whole line stay where it is instead of leaving an empty line above it.
                if (!lineEmpty && x + gap + ws.cx > width) {
                    y += lh;
                    x = indent;
                    gap = 0;
                }
                x += gap;
                probe.rect = RECT{kMargin + x, y, kMargin + x + ws.cx, y + lh};
                // A link's words join into one piece per line.
                if (!run.link.empty() && gap && !v->pieces.empty() && v->pieces.back().link == run.link &&
                    v->pieces.back().rect.top == y) {
                    Piece& last = v->pieces.back();
                    last.text += " " + word;
                    last.rect.right = probe.rect.right;
                } else {
                    v->pieces.push_back(probe);
                }
                x += ws.cx;
                lineEmpty = false;
                space = false;
            }
        }
        y += lh;
    };
    if (v->current >= 0) {
        const Topic& t = v->file.topics[size_t(v->current)];
        flow(ParseRuns(t.title), 1, 0);
        y += 6;
        for (const Block& b : t.blocks) {
            switch (b.kind) {
                case BlockKind::Heading:
                    y += 4;
                    flow(b.runs, 2, 0);
                    y += 2;
                    break;
                case BlockKind::Bullet: {
                    int lh = lineHeight(0);
                    // The dot is placed without moving y, so it shares the first line with the
                    // text, which starts at indent 16, to the right of it.
                    v->pieces.push_back(Piece{RECT{kMargin + 4, y, kMargin + 12, y + lh}, "\xB7", "", 2});
                    flow(b.runs, 0, 16);
                    y += 4;
                    break;
                }
                case BlockKind::Paragraph:
                    flow(b.runs, 0, 0);
                    y += 8;
                    break;
            }
        }
    }
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    v->height = y + 8;
}

int MaxOffset(Viewer* v) { return std::max(0, v->height - ViewHeight(v)); }

// The bar counts in lines of 16 pixels, rounded up so that its last position reaches the very end.
// A largest offset of 140 gives a range of 0 to 9; dragging to 9 asks for 144, which ScrollTo cuts
// back to 140.
void UpdateScroll(Viewer* v) {
    v->offset = std::max(0, std::min(v->offset, MaxOffset(v)));
    SetScrollRange(v->scroll, SB_CTL, 0, std::max(0, (MaxOffset(v) + kLineStep - 1) / kLineStep), FALSE);
    SetScrollPos(v->scroll, SB_CTL, (v->offset + kLineStep - 1) / kLineStep, TRUE);
    EnableScrollBar(v->scroll, SB_CTL, MaxOffset(v) > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void ScrollTo(Viewer* v, int offset) {
    offset = std::max(0, std::min(offset, MaxOffset(v)));
    // Nothing is repainted when the offset stays the same, so a caller that changes something else
    // on the page has to invalidate it itself, as MoveLinkFocus does.
    if (offset == v->offset) return;
    v->offset = offset;
    UpdateScroll(v);
    InvalidateRect(v->page, nullptr, TRUE);
}

void UpdateButtons(Viewer* v) {
    int n = (int)v->file.topics.size();
    EnableWindow(v->buttons[0], v->loaded && n > 0);
    EnableWindow(v->buttons[1], !v->history.empty());
    EnableWindow(v->buttons[2], v->current > 0);
    EnableWindow(v->buttons[3], v->current >= 0 && v->current + 1 < n);
}

// The one way to change topic. An index out of range is ignored, which lets the << and >> commands
// pass current - 1 or + 1 without a test of their own. With `remember` the topic being left goes
// on the history, unless it is the same one.
void ShowTopic(Viewer* v, int index, bool remember) {
    if (index < 0 || index >= (int)v->file.topics.size()) return;
    if (remember && v->current >= 0 && v->current != index) v->history.push_back(v->current);
    v->current = index;
    v->offset = 0;
    // The order matters: the layout gives the height, the scroll bar needs the height, and the
    // buttons depend on the current topic and history set above.
    LayOut(v);
    UpdateScroll(v);
    UpdateButtons(v);
    InvalidateRect(v->page, nullptr, TRUE);
}

void ShowContents(Viewer* v) {
    int i = FindTopic(v->file, v->file.contents);
    // If the contents id names no topic, the first topic stands in for it.
    ShowTopic(v, i >= 0 ? i : 0, true);
}

// `link` usually refers into v->pieces, which ShowTopic clears by way of LayOut, so it must not be
// read after that call. An unknown target beeps and leaves the page as it is.
void Follow(Viewer* v, const std::string& link) {
    int i = FindTopic(v->file, link);
    if (i < 0) {
        MessageBeep(0);
        return;
    }
    ShowTopic(v, i, true);
}

void Command(Viewer* v, int id) {
    switch (id) {
        case ID_CONTENTS:
            ShowContents(v);
            break;
        case ID_BACK:
            if (!v->history.empty()) {
                int back = v->history.back();
                v->history.pop_back();
                // Passing false keeps the topic being left off the history. After topics 0, 3 and
                // 5 the history is 0, 3; Back shows 3 and leaves 0, so a second Back goes on to 0
                // instead of returning to 5.
                ShowTopic(v, back, false);
            }
            break;
        case ID_PREV:
            ShowTopic(v, v->current - 1, true);
            break;
        case ID_NEXT:
            ShowTopic(v, v->current + 1, true);
            break;
    }
    // A clicked button takes the focus; giving it back to the page keeps the scrolling keys and
    // Tab working.
    if (viewer && IsWindow(v->page)) SetFocus(v->page);
}

void PaintPage(Viewer* v, HDC dc) {
    RECT r;
    GetClientRect(v->page, &r);
    // The fill stops where the scroll bar begins. It also stands in for the background erase,
    // which PageProc declines.
    r.right = ViewWidth(v);
    plat::user::FillSolid(dc, r, GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, v->fonts[0]);
    for (size_t i = 0; i < v->pieces.size(); ++i) {
        const Piece& p = v->pieces[i];
        RECT pr = p.rect;
        OffsetRect(&pr, 0, -v->offset);
        if (pr.bottom < 0 || pr.top > r.bottom) continue;
        SelectObject(dc, FontFor(v, p));
        SetTextColor(dc, p.link.empty() ? GetSysColor(COLOR_WINDOWTEXT) : RGB(0, 128, 0));
        TextOut(dc, pr.left, pr.top, p.text.c_str(), (int)p.text.size());
        // The mark is drawn only while the page has the focus, so PageProc repaints when the focus
        // comes or goes.
        if ((int)i == v->focusLink && GetFocus() == v->page) {
            RECT f = pr;
            InflateRect(&f, 1, 0);
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, old);
}

void MoveLinkFocus(Viewer* v, bool back) {
    std::vector<int> links;
    for (size_t i = 0; i < v->pieces.size(); ++i)
        if (!v->pieces[i].link.empty()) links.push_back((int)i);
    if (links.empty()) return;
    auto it = std::find(links.begin(), links.end(), v->focusLink);
    int at = it == links.end() ? -1 : int(it - links.begin());
    int n = (int)links.size();
    // Goes round at both ends: of three links, Tab from the last gives (2 + 1) % 3 = 0 and
    // Shift+Tab from the first gives (0 + 2) % 3 = 2. With no mark yet, Tab starts at the first
    // link and Shift+Tab at the last.
    at = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
    v->focusLink = links[size_t(at)];
    const RECT& pr = v->pieces[size_t(v->focusLink)].rect;
    // Brings a link outside the view into sight with 4 pixels to spare. Scrolling does not rebuild
    // the pieces, so `pr` remains valid.
    if (pr.top < v->offset) ScrollTo(v, pr.top - 4);
    else if (pr.bottom > v->offset + ViewHeight(v)) ScrollTo(v, pr.bottom - ViewHeight(v) + 4);
    InvalidateRect(v->page, nullptr, FALSE);
}

int LinkAt(Viewer* v, POINT p) {
    // The mouse point is relative to the window and the pieces to the unscrolled page, so the
    // offset is added here, where PaintPage subtracts it.
    p.y += v->offset;
    for (size_t i = 0; i < v->pieces.size(); ++i)
        if (!v->pieces[i].link.empty() && PtInRect(&v->pieces[i].rect, p)) return (int)i;
    return -1;
}

LRESULT PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer* v = viewer;
    // While the page is being created v->page is not set yet, and after the frame is destroyed
    // there is no viewer; messages at those times get the default handling.
    if (!v || v->page != hwnd) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return plat::user::PaintWith(hwnd, [&](HDC dc) { PaintPage(v, dc); });
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_VSCROLL: {
            int view = ViewHeight(v);
            switch (wParam) {
                case SB_LINEUP: ScrollTo(v, v->offset - kLineStep); break;
                case SB_LINEDOWN: ScrollTo(v, v->offset + kLineStep); break;
                // A page step is one line less than the view, so the line at the edge stays in
                // sight: a view of 360 moves 344. It is at least one line, however low the window.
                case SB_PAGEUP: ScrollTo(v, v->offset - std::max(kLineStep, view - kLineStep)); break;
                case SB_PAGEDOWN: ScrollTo(v, v->offset + std::max(kLineStep, view - kLineStep)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: ScrollTo(v, (int16_t)LOWORD(lParam) * kLineStep); break;
                case SB_TOP: ScrollTo(v, 0); break;
                case SB_BOTTOM: ScrollTo(v, MaxOffset(v)); break;
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            int delta = (int16_t)wParam;
            // 120 units make a notch, and each notch scrolls three lines: a delta of 240 moves up
            // 96 pixels. Smaller deltas count as a whole notch.
            int notches = std::max(1, std::abs(delta) / 120);
            ScrollTo(v, v->offset + (delta > 0 ? -1 : 1) * notches * 3 * kLineStep);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            int i = LinkAt(v, MAKEPOINT(lParam));
            if (i >= 0) Follow(v, v->pieces[size_t(i)].link);
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
                // The keys go through WM_VSCROLL, so that they and the scroll bar share the same
                // steps and limits.
                case VK_UP: SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0); return 0;
                case VK_DOWN: SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); return 0;
                case VK_PRIOR: SendMessage(hwnd, WM_VSCROLL, SB_PAGEUP, 0); return 0;
                case VK_NEXT: SendMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0); return 0;
                case VK_HOME: SendMessage(hwnd, WM_VSCROLL, SB_TOP, 0); return 0;
                case VK_END: SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0); return 0;
                case VK_TAB: MoveLinkFocus(v, GetKeyState(VK_SHIFT) < 0); return 0;
                case VK_RETURN:
                    if (v->focusLink >= 0) Follow(v, v->pieces[size_t(v->focusLink)].link);
                    return 0;
            }
            return 0;
        case WM_SYSCHAR:
            switch (toupper((int)wParam)) {
                case 'C': Command(v, ID_CONTENTS); return 0;
                case 'B': Command(v, ID_BACK); return 0;
            }
            // Other Alt combinations go on to the default procedure.
            break;
        case WM_CHAR:
            if (wParam == '<') Command(v, ID_PREV);
            else if (wParam == '>') Command(v, ID_NEXT);
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void DestroyViewer();

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer* v = viewer;
    switch (message) {
        case WM_COMMAND:
            // The control's handle is in the low word of lParam and its notification in the high
            // word; a command without a control is ignored.
            if (v && LOWORD(lParam) && HIWORD(lParam) == BN_CLICKED) Command(v, wParam);
            return 0;
        case WM_SETFOCUS:
            if (v && IsWindow(v->page)) SetFocus(v->page);
            return 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            plat::user::FillSolid(HDC(wParam), r, GetSysColor(COLOR_BTNFACE));
            plat::user::FillSolid(HDC(wParam), RECT{0, kBarHeight - 1, r.right, kBarHeight},
                                  GetSysColor(COLOR_WINDOWFRAME));
            return 1;
        }
        case WM_DESTROY:
            // The frame handle is stored after CreateWindow returns, so a frame destroyed during
            // its own creation does not match, and OpenViewer's failure path frees the viewer
            // instead. Clearing the pointer makes later messages to the page harmless and lets the
            // next WinHelp open a new viewer.
            if (v && v->frame == hwnd) {
                FreeFonts(v);
                delete v;
                viewer = nullptr;
            }
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    plat::user::RegisterDialogClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = kFrameClass;
    RegisterClass(&wc);
    WNDCLASS pc{};
    pc.lpfnWndProc = PageProc;
    pc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    pc.lpszClassName = kPageClass;
    RegisterClass(&pc);
}

// Returns the open viewer or builds one, hidden and without a topic; WinHelp shows it once a topic
// is laid out. The frame has no sizing border, so the children are placed once and no size message
// is handled.
Viewer* OpenViewer() {
    if (viewer) return viewer;
    RegisterClasses();
    // The parentheses zero the handles that have no initialiser, so the comparisons with v->page
    // and v->frame are well defined before those windows exist.
    auto* v = new Viewer();
    // Set before the frame is created because the window procedures find their state through this
    // global.
    viewer = v;
    MakeFonts(v);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int width = std::min(400, sw), height = std::min(420, sh - 20);
    v->frame = CreateWindow(kFrameClass, "Help", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            std::max(0, sw - width - 8), 16, width, height, HWND(), HMENU(), HINSTANCE(), nullptr);
    if (!IsWindow(v->frame)) {
        FreeFonts(v);
        delete v;
        viewer = nullptr;
        return nullptr;
    }
    RECT client;
    GetClientRect(v->frame, &client);
    static const char* const labels[4] = {"&Contents", "&Back", "<<", ">>"};
    static const int widths[4] = {74, 56, 36, 36};
    int x = 4;
    for (int i = 0; i < 4; ++i) {
        v->buttons[i] = CreateWindow("button", labels[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3, widths[i], 21,
                                     v->frame, HMENU(ID_CONTENTS + i), HINSTANCE(), nullptr);
        SendMessage(v->buttons[i], WM_SETFONT, v->buttonFont.v, FALSE);
        x += widths[i] + 4;
    }
    v->page = CreateWindow(kPageClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kBarHeight, client.right,
                           client.bottom - kBarHeight, v->frame, HMENU(ID_PAGE), HINSTANCE(), nullptr);
    RECT pr;
    GetClientRect(v->page, &pr);
    // The bar is a child of the page, so its WM_VSCROLL messages reach PageProc. It reaches one
    // pixel past the page's top, bottom and right, which hides its outer border there.
    v->scroll = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, pr.right - kScrollWidth + 1, -1,
                             kScrollWidth, pr.bottom + 2, v->page, HMENU(ID_SCROLL), HINSTANCE(), nullptr);
    if (plat::user::Window* pw = plat::user::Get(v->page)) {
        HWND page = v->page;
        // Captures the page handle, not the viewer, because the viewer may be gone or replaced
        // when this is called; the handle is compared with the current one first.
        pw->dumpExtra = [page](std::string& json) {
            Viewer* cur = viewer;
            if (!cur || cur->page != page) return;
            std::string id, title;
            if (cur->current >= 0) {
                id = cur->file.topics[size_t(cur->current)].id;
                title = cur->file.topics[size_t(cur->current)].title;
            }
            json += ",\"helpFile\":" + plat::user::JsonString(cur->file.name);
            json += ",\"topic\":" + plat::user::JsonString(id) + ",\"title\":" + plat::user::JsonString(title);
            json += ",\"links\":[";
            POINT o{0, 0};
            ClientToScreen(page, &o);
            bool firstLink = true;
            for (const Piece& p : cur->pieces) {
                if (p.link.empty()) continue;
                RECT r = p.rect;
                // Gives screen coordinates after scrolling. Links outside the visible part are
                // listed too, with rectangles beyond the page.
                OffsetRect(&r, o.x, o.y - cur->offset);
                if (!firstLink) json += ',';
                firstLink = false;
                json += "{\"text\":" + plat::user::JsonString(p.text) + ",\"to\":" + plat::user::JsonString(p.link) + ",\"rect\":[" +
                        std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                        "," + std::to_string(r.bottom) + "]}";
            }
            json += "]";
        };
    }
    return v;
}

void DestroyViewer() {
    if (viewer && IsWindow(viewer->frame)) DestroyWindow(viewer->frame);
}

// A page telling that the file could not be read, or that what was read
// is not a help file.
HelpFile Unreadable(const std::string& name, bool found) {
    HelpFile f;
    f.name = plat::kernel::UpperAscii(name);
    f.title = "Help";
    Topic t;
    if (!found) {
        t.id = "NOFILE";
        t.title = "Help file not found";
        t.blocks.push_back(Block{BlockKind::Paragraph, ParseRuns("The help file " + f.name + " could not be found. "
                                                                 "Make sure it is in the program's directory.")});
    } else {
        t.id = "NOTHELP";
        t.title = "Not a help file";
        t.blocks.push_back(Block{BlockKind::Paragraph,
                                 ParseRuns("The file " + f.name + " is not a help file, or it is damaged. "
                                           "Install the program again to replace it.")});
    }
    f.topics.push_back(t);
    f.contents = t.id;
    return f;
}

// Whether the bytes read can be a help file: text (no NUL, hardly any
// other control character) with at least one topic. An empty file, a
// binary one, or one cut off before its first topic is not.
bool LooksLikeHelp(const std::string& source, const HelpFile& parsed) {
    size_t controls = 0;
    for (unsigned char c : source) {
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) ++controls;
    }
    // Allows one control character in 32: a file of 3200 bytes passes with 100 and fails with 101.
    // Bytes from 0x80 up count as text.
    if (controls * 32 > source.size()) return false;
    return !parsed.topics.empty();
}

}  // namespace

// Opens the viewer if needed and shows the topic asked for, or the contents page when that topic
// is not found, which still returns TRUE. FALSE means the window could not be made or the file not
// used; in the latter case the viewer stays open with an explanation.
BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) {
    if (command == HELP_QUIT) {
        DestroyViewer();
        return TRUE;
    }
    std::string name = helpFile ? helpFile : "";
    Viewer* v = OpenViewer();
    if (!v) return FALSE;
    bool ok = true;
    // A loaded file is not read again for the same name, in any case of letters. After a failure
    // each call tries again, so a file put in place later is found.
    if (!v->loaded || v->file.name != plat::kernel::UpperAscii(name)) {
        std::string source;
        bool found = !name.empty() && ReadHelpFile(name.c_str(), &source);
        HelpFile parsed = found ? Parse(name, source) : HelpFile();
        if (found && LooksLikeHelp(source, parsed)) {
            v->file = std::move(parsed);
            v->loaded = true;
        } else {
            v->file = Unreadable(name, found);
            v->loaded = false;
            ok = false;
        }
        // Old history entries are indexes into the previous file's topics. Setting current to -1
        // also stops ShowTopic from remembering the topic of that file.
        v->history.clear();
        v->current = -1;
        SetWindowText(v->frame, v->file.title.c_str());
    }
    int topic = -1;
    switch (command) {
        case HELP_CONTEXT: {
            auto it = v->file.contexts.find(data);
            if (it != v->file.contexts.end()) topic = FindTopic(v->file, it->second);
            break;
        }
        case HELP_KEY: {
            const char* key = FarPtrTo<const char>((LPARAM)data);
            std::string k = plat::kernel::UpperAscii(key ? key : "");
            // Takes the first topic, in file order, whose title contains the key anywhere or one
            // of whose keywords begins with it. PRI finds the keyword PRINT SETUP but not the
            // keyword REPRINT. An empty or null key matches nothing and leads to the contents
            // page.
            for (size_t i = 0; i < v->file.topics.size() && topic < 0 && !k.empty(); ++i) {
                const Topic& t = v->file.topics[i];
                if (plat::kernel::UpperAscii(t.title).find(k) != std::string::npos) topic = (int)i;
                for (const std::string& kw : t.keywords)
                    if (topic < 0 && kw.find(k) == 0) topic = (int)i;
            }
            break;
        }
        case HELP_SETINDEX: {
            auto it = v->file.contexts.find(data);
            // Changes the contents page until another file is loaded, then falls to the lookup
            // below, which shows it.
            if (it != v->file.contexts.end()) v->file.contents = it->second;
            break;
        }
        default:
            break;
    }
    if (topic < 0) topic = std::max(0, FindTopic(v->file, v->file.contents));
    ShowTopic(v, topic, true);
    if (IsIconic(v->frame)) ShowWindow(v->frame, SW_RESTORE);
    ShowWindow(v->frame, SW_SHOW);
    BringWindowToTop(v->frame);
    SetFocus(v->page);
    UpdateWindow(v->frame);
    return ok ? TRUE : FALSE;
}

namespace plat::shell {

// The help file parser alone, for its fuzz target (tests/fuzz): the topics
// found, after the lookup the viewer makes first.
size_t ParseHelpSource(const std::string& source);
size_t ParseHelpSource(const std::string& source) {
    HelpFile f = Parse("FUZZ.HLP", source);
    // The result is dropped; the call just runs the lookup on whatever contents id the source
    // produced, including an empty one.
    FindTopic(f, f.contents);
    return f.topics.size();
}

}  // namespace plat::shell
