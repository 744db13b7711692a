// The disc library's dialogs in the running player: opened the way a user
// opens them (keys, clicks on the face), found in the window dump by their
// captions and driven by their controls' ids (clicks at the centres the
// dump gives, keys, typing). Checks read the settings file, DiscState, the
// face and the device log.
#pragma once

#include "../player_face/face_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "json_lite.h"
#include "library/track_names_dialog.h"
#include "user/user.h"

namespace library_test {

using json_lite::Value;

class LibraryTest : public face_test::FaceTest {
protected:
    std::vector<Value> Windows() const { return json_lite::ParseLines(plat::user::DumpWindows()); }

    // The visible top-level window captioned `caption`; its hwnd, or 0.
    int DialogHandle(const std::string& caption) const {
        for (const Value& w : Windows())
            if (w["text"].s == caption && w["parent"].Int() == 0 && w["visible"].b)
                return w["hwnd"].Int();
        return 0;
    }
    bool IsOpen(const std::string& caption) const { return DialogHandle(caption) != 0; }
    int OpenCount(const std::string& caption) const {
        int n = 0;
        for (const Value& w : Windows())
            if (w["text"].s == caption && w["parent"].Int() == 0) ++n;
        return n;
    }

    // Control `id` of the dialog captioned `caption`, as the dump gives it.
    Value Control(const std::string& caption, int id) const {
        const int dialog = DialogHandle(caption);
        for (const Value& w : Windows())
            if (dialog && w["parent"].Int() == dialog && w["id"].Int() == id) return w;
        ADD_FAILURE() << "no control " << id << " in \"" << caption << "\"";
        return Value();
    }
    std::string Text(const std::string& caption, int id) const {
        const Value c = Control(caption, id);
        return c.Has("text") ? c["text"].s : "";
    }
    bool Enabled(const std::string& caption, int id) const {
        const Value c = Control(caption, id);
        return c.Has("enabled") && c["enabled"].b;
    }
    // A list box's entries and its selection (-1 for none).
    std::vector<std::string> Items(const std::string& caption, int id) const {
        std::vector<std::string> out;
        const Value c = Control(caption, id);
        if (c.Has("items"))
            for (const Value& i : c["items"].a) out.push_back(i.s);
        return out;
    }
    int Selection(const std::string& caption, int id) const {
        const Value c = Control(caption, id);
        return c.Has("sel") ? c["sel"].Int() : -2;
    }

    // Screen coordinates of control `id`'s centre, or of the middle of
    // list entry `item` (scrolled into view first).
    std::string PointOf(const std::string& caption, int id, int item = -1) const {
        const Value c = Control(caption, id);
        if (!c.Has("rect")) return "0 0";
        const Value& r = c["rect"];
        int x = (r[0].Int() + r[2].Int()) / 2, y = (r[1].Int() + r[3].Int()) / 2;
        if (item >= 0) {
            HWND list(c["hwnd"].Int());
            const int height = (int)SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
            int top = (int)SendMessage(list, LB_GETTOPINDEX, 0, 0);
            RECT client;
            GetClientRect(list, &client);
            const int rows = height > 0 ? client.bottom / height : 1;
            if (item < top || item >= top + rows) {
                SendMessage(list, LB_SETTOPINDEX, item, 0);
                top = (int)SendMessage(list, LB_GETTOPINDEX, 0, 0);
            }
            POINT p{10, (item - top) * height + height / 2};
            ClientToScreen(list, &p);
            x = p.x;
            y = p.y;
        }
        return std::to_string(x) + " " + std::to_string(y);
    }
    void ClickId(const std::string& caption, int id) { Do("click " + PointOf(caption, id) + "\n"); }
    void ClickItem(const std::string& caption, int id, int item) {
        Do("click " + PointOf(caption, id, item) + "\n");
    }
    void DoubleClickItem(const std::string& caption, int id, int item) {
        const std::string at = PointOf(caption, id, item);
        Do("click " + at + "\nclick " + at + "\n");
    }
    // Replaces the text of edit box `id` by `text` as a user would.
    void TypeInto(const std::string& caption, int id, const std::string& text) {
        ClickId(caption, id);
        Do("key HOME\nkey shift+END\nkey DELETE\n" + (text.empty() ? "" : "type " + text + "\n"));
    }

    // Runs `open` (script lines that open a dialog); while the dialog it
    // opened is open, `inside` runs, then the lines `close`; together they
    // must close it. Keys for the dialog belong in `close`: only lines that
    // the dialog's own message loop takes go through its keyboard interface
    // (Enter, Escape, Tab), while `inside` drives it with clicks and typing.
    void WhileOpen(const std::string& open, const std::function<void()>& inside,
                   const std::string& close = "") {
        bool ran = false;
        plat::ScheduleAt(plat::Now() + 1, [&] {
            ran = true;
            inside();
        });
        Do(open + "\nwait 1\n" + close + "\n");
        EXPECT_TRUE(ran);
    }
    // Opens with the key `letter` on the main window.
    void WithKey(const std::string& letter, const std::function<void()>& inside,
                 const std::string& close = "") {
        WhileOpen("key " + letter, inside, close);
    }
    void WhileClicked(const std::string& caption, int id, const std::function<void()>& inside,
                      const std::string& close = "") {
        WhileOpen("click " + PointOf(caption, id), inside, close);
    }
    // The owner of the top-level window captioned `caption` (0: none).
    int OwnerOf(const std::string& caption) const {
        for (const Value& w : Windows())
            if (w["text"].s == caption && w["parent"].Int() == 0) return w["owner"].Int();
        return -1;
    }
    // Renames track `index` (zero-based) in the open Track Names dialog,
    // through its Edit's Track Name dialog.
    void Rename(int index, const std::string& name) {
        ClickItem("CD-Track Names", IDC_NAMES_TRACKS, index);
        WhileClicked("CD-Track Names", IDC_NAMES_EDIT, [&] {
            ASSERT_TRUE(IsOpen("Track Name"));
            TypeInto("Track Name", IDC_TRACKNAME_EDIT, name);
            ClickId("Track Name", IDC_TRACKNAME_OK);
        });
    }

};

// The settings file's text of `lines`, each ended by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace library_test
