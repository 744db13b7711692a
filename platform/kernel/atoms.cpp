// Atoms: strings named by 16-bit numbers.
//
// Two tables with the same rules: the global one (GlobalAddAtom ..., shared
// by the programs of the process, as DDE needs) and the program's local
// one (AddAtom ...). String atoms are 0xC000..0xFFFF, compared without
// regard to case, and counted: each Add adds one use, each Delete takes one
// away and the atom goes with its last use. Integer atoms (MAKEINTATOM(n)
// or the text "#n", n from 1 to 0xBFFF) are their own value and are never
// stored.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace {

constexpr ATOM kFirstString = 0xC000;
constexpr size_t kMaxName = 255;

struct AtomTable {
    std::mutex mutex;
    struct Entry {
        std::string name;
        unsigned uses = 0;
    };
    std::vector<Entry> entries;                  // index = atom - 0xC000
    std::unordered_map<std::string, ATOM> byKey;  // lower-case name
};

AtomTable& GlobalTable() {
    static AtomTable t;
    return t;
}
AtomTable& LocalTable() {
    static AtomTable t;
    return t;
}

// An integer atom's value, 0 when the name is not one. *invalid is set for
// integer names out of range.
ATOM IntegerAtom(LPCSTR name, bool* invalid) {
    *invalid = false;
    if (IS_INTRESOURCE(name)) {
        auto v = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        if (v == 0 || v >= kFirstString) *invalid = true;
        return v;
    }
    if (name[0] != '#') return 0;
    unsigned long v = 0;
    const char* p = name + 1;
    if (!*p) return 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;  // "#abc" is a string atom
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v >= kFirstString) {
            *invalid = true;
            return 0;
        }
    }
    if (v == 0) *invalid = true;
    return static_cast<ATOM>(v);
}

ATOM Add(AtomTable& t, LPCSTR name) {
    if (!name) return 0;
    bool invalid;
    ATOM i = IntegerAtom(name, &invalid);
    if (invalid) return 0;
    if (i) return i;
    size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName) return 0;
    std::string key = plat::kernel::LowerAscii(name);
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byKey.find(key);
    if (it != t.byKey.end()) {
        ++t.entries[it->second - kFirstString].uses;
        return it->second;
    }
    size_t slot = 0;
    while (slot < t.entries.size() && t.entries[slot].uses) ++slot;
    if (slot >= 0x4000) return 0;
    if (slot == t.entries.size()) t.entries.emplace_back();
    t.entries[slot] = {name, 1};
    ATOM atom = static_cast<ATOM>(kFirstString + slot);
    t.byKey.emplace(std::move(key), atom);
    return atom;
}

ATOM Find(AtomTable& t, LPCSTR name) {
    if (!name) return 0;
    bool invalid;
    ATOM i = IntegerAtom(name, &invalid);
    if (invalid) return 0;
    if (i) return i;
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byKey.find(plat::kernel::LowerAscii(name));
    return it == t.byKey.end() ? 0 : it->second;
}

// 0 on success, else the atom.
ATOM Delete(AtomTable& t, ATOM atom) {
    if (atom != 0 && atom < kFirstString) return 0;  // integer atoms: nothing to free
    std::lock_guard<std::mutex> lock(t.mutex);
    size_t slot = static_cast<size_t>(atom - kFirstString);
    if (atom == 0 || slot >= t.entries.size() || !t.entries[slot].uses) return atom;
    auto& e = t.entries[slot];
    if (--e.uses == 0) {
        t.byKey.erase(plat::kernel::LowerAscii(e.name));
        e.name.clear();
    }
    return 0;
}

UINT Name(AtomTable& t, ATOM atom, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string name;
    if (atom == 0) {
        buffer[0] = 0;
        return 0;
    }
    if (atom < kFirstString) {
        name = "#" + std::to_string(atom);
    } else {
        std::lock_guard<std::mutex> lock(t.mutex);
        size_t slot = static_cast<size_t>(atom - kFirstString);
        if (slot >= t.entries.size() || !t.entries[slot].uses) {
            buffer[0] = 0;
            return 0;
        }
        name = t.entries[slot].name;
    }
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR name) { return Add(GlobalTable(), name); }
ATOM GlobalFindAtom(LPCSTR name) { return Find(GlobalTable(), name); }
ATOM GlobalDeleteAtom(ATOM atom) { return Delete(GlobalTable(), atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
    return Name(GlobalTable(), atom, buffer, size);
}
ATOM AddAtom(LPCSTR name) { return Add(LocalTable(), name); }
ATOM FindAtom(LPCSTR name) { return Find(LocalTable(), name); }
ATOM DeleteAtom(ATOM atom) { return Delete(LocalTable(), atom); }
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return Name(LocalTable(), atom, buffer, size); }
