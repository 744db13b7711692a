// The registry of declared resources (resources.h) and LoadString.
//
// Programs declare their resources from static initialisers, so the
// registry is built on first use. Names are numbers (MAKEINTRESOURCE) or
// texts compared without regard to case; a text "#112" names the number
// 112, as in the interface. Declaring a name again replaces the earlier
// resource of that name. Menus, pictures and string texts are copied, so
// the returned pointers stay valid for the life of the process (the item
// texts and picture rows themselves are the program's static data).
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/internal.h"
#include "kernel/kernel.h"

namespace plat {
namespace {

// A resource name as a comparable key: numbers as "#n", texts upper-cased.
std::string NameKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    if (name[0] == '#') {
        unsigned long v = 0;
        const char* p = name + 1;
        bool digits = *p != 0;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9') {
                digits = false;
                break;
            }
            v = v * 10 + static_cast<unsigned long>(*p - '0');
            if (v > 0xFFFF) {
                digits = false;
                break;
            }
        }
        if (digits) return "#" + std::to_string(v);
    }
    return kernel::UpperAscii(name);
}

struct Registry {
    std::mutex mutex;
    std::map<UINT, std::string> strings;
    std::map<std::string, std::unique_ptr<MenuResource>> menus;
    std::map<std::string, std::unique_ptr<ResPicture>> bitmaps;
    std::map<std::string, std::unique_ptr<ResPicture>> icons;
};

Registry& Reg() {
    static Registry* r = new Registry;  // used by static initialisers and until exit
    return *r;
}

void AddPicture(std::map<std::string, std::unique_ptr<ResPicture>>& to, LPCSTR name,
                const ResPicture& picture) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto& slot = to[NameKey(name)];
    if (slot) *slot = picture;  // keep the address handed out earlier
    else slot = std::make_unique<ResPicture>(picture);
}

const ResPicture* FindPicture(const std::map<std::string, std::unique_ptr<ResPicture>>& in,
                              LPCSTR name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto it = in.find(NameKey(name));
    return it == in.end() ? nullptr : it->second.get();
}

}  // namespace

const char* FindStringResource(UINT id) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.strings.find(id);
    return it == r.strings.end() ? nullptr : it->second.c_str();
}

const MenuResource* FindMenuResource(LPCSTR name) {
    if (!name) return nullptr;
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.menus.find(NameKey(name));
    return it == r.menus.end() ? nullptr : it->second.get();
}

const ResPicture* FindBitmapResource(LPCSTR name) { return FindPicture(Reg().bitmaps, name); }
const ResPicture* FindIconResource(LPCSTR name) { return FindPicture(Reg().icons, name); }

bool SameResourceName(LPCSTR a, LPCSTR b) {
    if (!a || !b) return a == b;
    return NameKey(a) == NameKey(b);
}

}  // namespace plat

void AddStringTable(const ResString* strings, size_t count) {
    if (!strings) return;
    plat::Registry& r = plat::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < count; ++i) r.strings[strings[i].id] = strings[i].text ? strings[i].text : "";
}

void AddMenuResource(LPCSTR name, const ResMenuItem* items, size_t count) {
    if (!name) return;
    plat::Registry& r = plat::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.menus[plat::NameKey(name)];
    if (!slot) slot = std::make_unique<plat::MenuResource>();
    slot->items.assign(items, items + (items ? count : 0));
}

void AddBitmapResource(LPCSTR name, const ResPicture& picture) {
    plat::AddPicture(plat::Reg().bitmaps, name, picture);
}

void AddIconResource(LPCSTR name, const ResPicture& picture) {
    plat::AddPicture(plat::Reg().icons, name, picture);
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const char* text = plat::FindStringResource(id);
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Resource types by number, as the interface numbers them.
HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type) {
    if (!name || !IS_INTRESOURCE(type)) return HRSRC();
    bool found = false;
    switch (reinterpret_cast<uintptr_t>(type)) {
        case 2: found = plat::FindBitmapResource(name) != nullptr; break;   // RT_BITMAP
        case 3:                                                          // RT_ICON
        case 14: found = plat::FindIconResource(name) != nullptr; break;    // RT_GROUP_ICON
        case 4: found = plat::FindMenuResource(name) != nullptr; break;     // RT_MENU
        case 6: {                                                        // RT_STRING: a block of 16
            if (!IS_INTRESOURCE(name)) break;
            auto block = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
            for (UINT i = 0; i < 16 && !found; ++i)
                found = plat::FindStringResource(static_cast<UINT>((block - 1) * 16 + i)) != nullptr;
            break;
        }
        default: break;
    }
    return found ? HRSRC(1) : HRSRC();
}
