// Driving one of the player's modal dialogs by script: a dialog stays open
// only while a script runs, so each visit is one script — open, act, dump,
// close. The first visit learns where the controls are (the dialog opens
// at the same place every time); later visits click them by control id.
#pragma once

#include "face_fixture.h"

#include <filesystem>
#include <functional>
#include <map>

#include "json_lite.h"

namespace face_test {

class DialogDriver {
public:
    // `run` runs a script; `dump` is a file for the dumps; `caption`: the
    // dialog's title; `open`: the script lines that open it; `close`: lines
    // that close it without a change, written without "@" (Enter on OK).
    DialogDriver(std::function<void(const std::string&)> run, std::string dump, std::string caption,
                 std::string open, std::string close)
        : run_(std::move(run)), dump_(std::move(dump)), caption_(std::move(caption)),
          open_(std::move(open)), close_(std::move(close)) {}

    // The dialog's controls by id, as a dump taken `lines` into a visit
    // showed them (its state at that moment).
    using Controls = std::map<int, json_lite::Value>;

    // One visit: opens the dialog, runs `lines` (where "@ID" clicks control
    // ID), dumps it and ends with `end` (the close lines when empty).
    // Returns the controls as dumped; empty when the dialog was not open.
    Controls Visit(const std::string& lines = "", const std::string& end = "") {
        if (positions_.empty() && (lines.find('@') != std::string::npos || end.find('@') != std::string::npos))
            Learn();
        std::filesystem::remove(dump_);
        run_(open_ + "\n" + Expand(lines) + "\ndump " + dump_ + "\n" + Expand(end.empty() ? close_ : end) + "\n");
        return Read(testing_support::ReadFile(dump_));
    }

    // The script line that clicks control `id`: its centre, or 3 pixels
    // inside its top or bottom edge ("@ID:top", "@ID:bottom").
    std::string ClickLine(int id, const std::string& where = "") {
        if (positions_.empty()) Learn();
        auto it = positions_.find(id);
        EXPECT_NE(it, positions_.end()) << "no control " << id;
        if (it == positions_.end()) return "";
        const RECT& r = it->second;
        const int y = where == "top" ? r.top + 3 : where == "bottom" ? r.bottom - 4 : (r.top + r.bottom) / 2;
        return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string(y);
    }

    Controls Read(const std::string& dump) const {
        Controls out;
        int dialog = 0;
        for (const json_lite::Value& w : json_lite::ParseLines(dump)) {
            if (w["parent"].Int() == 0) dialog = w["text"].s == caption_ ? w["hwnd"].Int() : 0;
            if (dialog && w["parent"].Int() == dialog) out[w["id"].Int()] = w;
        }
        return out;
    }

private:
    void Learn() {
        run_(open_ + "\ndump " + dump_ + "\n" + close_ + "\n");
        for (const auto& [id, w] : Read(testing_support::ReadFile(dump_))) {
            const json_lite::Value& r = w["rect"];
            positions_[id] = RECT{r[0].Int(), r[1].Int(), r[2].Int(), r[3].Int()};
        }
    }
    std::string Expand(const std::string& lines) {
        std::string out;
        for (const std::string& line : player_test::Lines(lines)) {
            if (line.size() > 1 && line[0] == '@') {
                const size_t colon = line.find(':');
                out += ClickLine(std::stoi(line.substr(1)), colon == std::string::npos ? "" : line.substr(colon + 1));
            } else {
                out += line;
            }
            out += "\n";
        }
        return out;
    }

    std::function<void(const std::string&)> run_;
    std::string dump_, caption_, open_, close_;
    std::map<int, RECT> positions_;
};

inline bool Checked(const DialogDriver::Controls& c, int id) {
    auto it = c.find(id);
    return it != c.end() && it->second.Has("checked") && it->second["checked"].b;
}
inline bool Enabled(const DialogDriver::Controls& c, int id) {
    auto it = c.find(id);
    return it != c.end() && it->second["enabled"].b;
}

}  // namespace face_test
