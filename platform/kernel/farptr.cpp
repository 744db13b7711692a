// Far pointers: 32-bit selector:offset values standing for host addresses.
//
// Each 64 KiB block of the address space that a far pointer has touched
// gets a selector (the high word); the offset (the low word) is the place
// inside the block. So the value for an address never changes and never
// needs freeing, and the table grows only with the memory the program uses.
#include <mutex>
#include <unordered_map>
#include <vector>

#include <windows.h>

namespace {

struct SelectorTable {
    std::mutex mutex;
    std::vector<uintptr_t> bases{0};  // selector 0 is the null pointer's
    std::unordered_map<uintptr_t, uint16_t> byBase;
};

SelectorTable& Table() {
    static SelectorTable t;
    return t;
}

}  // namespace

LPARAM FarPtr(const void* address) {
    if (!address) return 0;
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    uintptr_t base = a & ~uintptr_t(0xFFFF);
    SelectorTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byBase.find(base);
    uint16_t sel;
    if (it != t.byBase.end()) {
        sel = it->second;
    } else {
        if (t.bases.size() >= 0xFFFF) return 0;  // out of selectors: no address
        sel = static_cast<uint16_t>(t.bases.size());
        t.bases.push_back(base);
        t.byBase.emplace(base, sel);
    }
    return static_cast<LPARAM>((uint32_t(sel) << 16) | uint32_t(a & 0xFFFF));
}

void* ResolveFarPtr(LPARAM farPointer) {
    uint32_t v = static_cast<uint32_t>(farPointer);
    uint16_t sel = static_cast<uint16_t>(v >> 16);
    if (sel == 0) return nullptr;
    SelectorTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (sel >= t.bases.size()) return nullptr;
    return reinterpret_cast<void*>(t.bases[sel] | (v & 0xFFFF));
}
