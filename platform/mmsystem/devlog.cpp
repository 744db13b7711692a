// The device log: one line per MCI and auxiliary call, the clock first.
#include <cstdio>

#include "kernel/kernel.h"
#include "mmsystem/mm.h"

namespace plat::mm {

namespace {

// opened records that opening was tried, file whether it worked. The destructor closes the file at
// program exit.
struct Log {
    bool opened = false;
    FILE* file = nullptr;
    ~Log() {
        if (file) std::fclose(file);
    }
};

Log& TheLog() {
    static Log log;
    return log;
}

}  // namespace

void DevLog(const std::string& text) { DevLog(text, plat::Now()); }

// mciSendCommand passes the clock it took before the command ran, so a line can carry an earlier
// time than its writing.
void DevLog(const std::string& text, uint32_t clock) {
    Log& log = TheLog();
    if (!log.opened) {
        // Set before the attempt, so a failed open is reported once and later lines are dropped.
        log.opened = true;
        std::string path = plat::Config("TAMBORO_DEVLOG");
        if (!path.empty()) {
            log.file = std::fopen(path.c_str(), "w");
            if (!log.file)
                std::fprintf(stderr, "%s: cannot write the device log %s\n", plat::ProgramName().c_str(),
                             path.c_str());
        }
    }
    if (!log.file) return;
    std::fprintf(log.file, "%u %s\n", static_cast<unsigned>(clock), text.c_str());
    std::fflush(log.file);
}

}  // namespace plat::mm
