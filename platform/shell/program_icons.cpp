// The icon table a program file carries (program_icons.h), and
// ExtractIcon, which reads it.
#include "shell/program_icons.h"

#include <windows.h>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "gdi/gdi.h"
#include "kernel/kernel.h"

namespace plat::shell {

namespace {

// Writes the low byte first, so 256 becomes the bytes 00 01 00 00 on any host.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}
// The bytes go through uint8_t because a plain char of 0x80 or more would sign-extend and spoil
// the higher bits. The caller must have checked that four bytes exist at `at`.
uint32_t Get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + i])) << (8 * i);
    return v;
}

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(int fd, uint64_t offset, size_t size, void* out) {
    size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, so the loop goes on from `done`; end of file or an
        // error fails the whole read.
        ssize_t n = pread(fd, static_cast<char*>(out) + done, size - done, off_t(offset + done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The contents of the section named `name` in a 64-bit ELF file, checked
// against the file's size at every step (the file is outside input).
bool ElfSection(int fd, const char* name, std::string* out) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const uint64_t fileSize = uint64_t(st.st_size);
    Elf64_Ehdr eh;
    // The section header table must lie wholly inside the file. e_shoff is compared with fileSize
    // first, so the subtraction after it cannot wrap round.
    if (!ReadAt(fd, 0, sizeof eh, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum ||
        eh.e_shoff > fileSize || uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > fileSize - eh.e_shoff)
        return false;
    auto header = [&](unsigned i, Elf64_Shdr* sh) {
        return ReadAt(fd, eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), sizeof *sh, sh);
    };
    // Applies the same subtract-after-compare check to a section, and `limit` caps the memory a
    // size field can make us allocate.
    auto contents = [&](const Elf64_Shdr& sh, uint64_t limit, std::string* text) {
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > fileSize || sh.sh_size > fileSize - sh.sh_offset ||
            sh.sh_size > limit)
            return false;
        text->resize(size_t(sh.sh_size));
        return ReadAt(fd, sh.sh_offset, text->size(), text->data());
    };
    Elf64_Shdr names;
    std::string strings;
    if (!header(eh.e_shstrndx, &names) || !contents(names, 1 << 20, &strings)) return false;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        // Names are offsets into the string section. An offset past its end is skipped, and
        // c_str() ends a name that runs up to the last byte.
        if (!header(i, &sh) || sh.sh_name >= strings.size()) continue;
        if (std::strcmp(strings.c_str() + sh.sh_name, name) != 0) continue;
        return contents(sh, 64 << 20, out);
    }
    return false;
}

}  // namespace

// Each icon's argb must hold exactly width * height pixels: no pixel count is written, and
// ReadIconTable finds the next icon from that product.
std::string IconTable(const std::vector<IconImage>& icons) {
    std::string out = "TICN";
    Put32(out, uint32_t(icons.size()));
    for (const IconImage& icon : icons) {
        Put32(out, uint32_t(icon.width));
        Put32(out, uint32_t(icon.height));
        for (uint32_t p : icon.argb) Put32(out, p);
    }
    return out;
}

// All or nothing: one malformed entry discards the icons read before it. A table with a single 32
// x 32 icon takes 8 + 8 + 4096 = 4112 bytes.
std::vector<IconImage> ReadIconTable(const std::string& hostPath) {
    std::vector<IconImage> icons;
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return icons;
    std::string table;
    bool found = ElfSection(fd, kIconSection, &table);
    close(fd);
    if (!found || table.size() < 8 || table.compare(0, 4, "TICN") != 0) return icons;
    uint32_t count = Get32(table, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` never passes the table's end, so the subtraction cannot wrap, and a false count
        // ends here once the bytes run out.
        if (table.size() - at < 8) return {};
        IconImage icon;
        uint32_t w = Get32(table, at), h = Get32(table, at + 4);
        at += 8;
        // Icons are small: anything past 256 x 256 is no icon table of ours.
        if (w == 0 || h == 0 || w > 256 || h > 256 || (table.size() - at) / 4 < size_t(w) * h) return {};
        icon.width = int(w);
        icon.height = int(h);
        icon.argb.resize(size_t(w) * h);
        for (uint32_t& p : icon.argb) {
            p = Get32(table, at);
            at += 4;
        }
        icons.push_back(std::move(icon));
    }
    return icons;
}

}  // namespace plat::shell

HICON ExtractIcon(HINSTANCE, LPCSTR exeFile, UINT index) {
    if (!exeFile) return HICON();
    std::string host = plat::HostPath(exeFile);
    if (host.empty()) return HICON();
    std::vector<plat::shell::IconImage> icons = plat::shell::ReadIconTable(host);
    // Index -1 asks for the number of icons, which comes back in the handle's place.
    if (index == UINT(-1)) return HICON(uint16_t(icons.size()));
    if (index >= icons.size()) return HICON();
    const auto& icon = icons[index];
    return plat::gdi::IconFromPixels(icon.width, icon.height, icon.argb);
}
