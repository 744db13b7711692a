// Just enough JSON for reading window dumps in tests: objects, arrays,
// strings, numbers, true/false/null.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace json_lite {

// The kind says which field holds the data; the others keep their defaults. A fresh Value is
// already a JSON null.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Value> a;
    std::map<std::string, Value> o;

    bool Has(const std::string& key) const { return kind == Object && o.count(key) > 0; }
    // A Value that isn't an object has an empty map, so the lookup is harmless and the throw
    // follows. The reference points into this Value and must not outlive it.
    const Value& operator[](const std::string& key) const {
        auto it = o.find(key);
        if (kind != Object || it == o.end()) throw std::runtime_error("no field " + key);
        return it->second;
    }
    // Throws std::out_of_range past the end, and for any index on a Value that isn't an array,
    // whose vector is empty.
    const Value& operator[](size_t i) const { return a.at(i); }
    // Drops the fraction, so 2.9 gives 2; a Value that isn't a number gives 0.
    int Int() const { return int(n); }
};

// Recursive descent over one text with a single cursor, i_. ParseValue skips to a value's first
// character and leaves the cursor just past its last, so nested calls simply carry on from there.
class Parser {
public:
    explicit Parser(const std::string& text) : t_(text) {}
    Value Parse() {
        Value v = ParseValue();
        Skip();
        if (i_ != t_.size()) Fail("trailing text");
        return v;
    }

private:
    void Fail(const char* what) {
        throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(i_) +
                                 " in: " + t_);
    }
    void Skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    // Space before c is consumed even when c doesn't follow.
    bool Eat(char c) {
        Skip();
        if (i_ < t_.size() && t_[i_] == c) { ++i_; return true; }
        return false;
    }
    std::string ParseString() {
        if (!Eat('"')) Fail("expected string");
        std::string out;
        // Reads the text directly, since Eat would drop spaces inside the string.
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c != '\\') { out += c; continue; }
            if (i_ >= t_.size()) Fail("bad escape");
            char e = t_[i_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned cp = unsigned(std::strtoul(t_.substr(i_, 4).c_str(), nullptr, 16));
                    i_ += 4;
                    // Written as UTF-8: 0x41 stays one byte, 0xE9 becomes C3 A9.
                    if (cp < 0x80) out += char(cp);
                    else { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
                    break;
                }
                default: out += e;
            }
        }
        if (!Eat('"')) Fail("unterminated string");
        return out;
    }
    Value ParseValue() {
        Skip();
        if (i_ >= t_.size()) Fail("unexpected end");
        Value v;
        char c = t_[i_];
        if (c == '{') {
            ++i_;
            v.kind = Value::Object;
            // Empty objects end here because the loop insists on a key, which also makes a comma
            // before the closing brace fail.
            if (Eat('}')) return v;
            do {
                std::string key = ParseString();
                if (!Eat(':')) Fail("expected :");
                // A repeated key overwrites the earlier value.
                v.o[key] = ParseValue();
            } while (Eat(','));
            if (!Eat('}')) Fail("expected }");
        } else if (c == '[') {
            ++i_;
            v.kind = Value::Array;
            if (Eat(']')) return v;
            do v.a.push_back(ParseValue());
            while (Eat(','));
            if (!Eat(']')) Fail("expected ]");
        } else if (c == '"') {
            v.kind = Value::String;
            v.s = ParseString();
        } else if (t_.compare(i_, 4, "true") == 0) {
            v.kind = Value::Bool; v.b = true; i_ += 4;
        } else if (t_.compare(i_, 5, "false") == 0) {
            v.kind = Value::Bool; i_ += 5;
        } else if (t_.compare(i_, 4, "null") == 0) {
            i_ += 4;
        } else {
            char* end = nullptr;
            v.kind = Value::Number;
            v.n = std::strtod(t_.c_str() + i_, &end);
            // strtod consumed nothing, so no number starts here; this also catches a stray
            // bracket, as in [1,].
            if (end == t_.c_str() + i_) Fail("bad value");
            i_ = size_t(end - t_.c_str());
        }
        return v;
    }
    // A reference, so the text must outlive the parser.
    const std::string& t_;
    size_t i_ = 0;
};

inline Value Parse(const std::string& text) { return Parser(text).Parse(); }

// A dump: one object per non-empty line.
inline std::vector<Value> ParseLines(const std::string& text) {
    // Each line is parsed alone, so a value can't span lines; one bad line throws and the results
    // before it are lost.
    std::vector<Value> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) out.push_back(Parse(line));
    return out;
}

}  // namespace json_lite
