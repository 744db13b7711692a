// Private to the profile functions: the settings file on disk (reading its
// bytes, knowing whether it changed, replacing it whole). profile.cpp holds
// the file's form and the interface.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace plat::kernel::profile {

// What identifies one state of a file: a change by anyone moves at least
// one of these (ctime cannot be set back by a program).
struct FileKey {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    bool operator==(const FileKey&) const = default;
};

enum class Found {
    Missing,     // no file there: reads give defaults, a write creates it
    Read,        // *bytes holds the file
    Unreadable,  // there, but not readable (or not a regular file): never replaced
};

// The key of the file at `path` as it is now (exists false when there is
// none or it is no regular file). One stat.
FileKey KeyNow(const std::string& path);

// Reads the whole file. *key is the state read; *trusted tells whether a
// later change is sure to move that key (see profile_store.cpp); *why says
// what failed for Unreadable.
Found ReadFile(const std::string& path, std::string* bytes, FileKey* key, bool* trusted, std::string* why);

// Replaces the file at `path` by `data` so that no reader ever sees a
// mixture; *key is the new state. False with *why when it was not written.
bool ReplaceFile(const std::string& path, const std::string& data, FileKey* key, std::string* why);

// Says on stderr, once per file and process, that `path` could not be
// written and why.
void ReportWriteFailure(const std::string& path, const std::string& why);

}  // namespace plat::kernel::profile
