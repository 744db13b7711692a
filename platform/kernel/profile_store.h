// Private to the profile functions: the settings file on disk (reading its
// bytes, knowing whether it changed, replacing it whole). profile.cpp holds
// the file's form and the interface.
#pragma once

#include <sys/stat.h>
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

// Held by a writer from before it reads the file until its new bytes have
// taken their place, so that no other writer of that file, in this process
// or another, comes between its read, its change and its replacement (a
// write that returned TRUE is never lost to another writer's). It is the
// lock of the file's directory (links followed), which stays while files
// in it are replaced, and then the file's own, which is all a writer has
// where the directory cannot be read.
class WriterLock {
public:
    explicit WriterLock(const std::string& path);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int dirFd_ = -1;
    int fd_ = -1;
};

// Says on stderr, once per file and process, that `path` could not be
// written and why.
void ReportWriteFailure(const std::string& path, const std::string& why);

// Reads an open file from where it stands to its end.
bool ReadAll(int fd, std::string* out);

// The journal of an in-place rewrite (profile_journal.cpp).
namespace journal {

// What readers see of a file whose state is `st` and which holds *bytes:
// the new bytes of a killed writer's journal written over this very state,
// else the file as it is. A journal that was not is removed.
void Apply(const struct stat& st, std::string* bytes);

// Keeps, before `file` (state `st`) is rewritten in place, that it holds
// `base` and is to hold `next`. False with *why when it could not.
bool Write(const struct stat& st, const std::string& file, const std::string& base, const std::string& next,
           std::string* why);

// Removes the journal of a file, if any.
void Remove(dev_t dev, ino_t ino);

// Removes the journals whose path no longer names their file, and halves
// left by writers that are gone.
void Sweep();

}  // namespace journal
}  // namespace plat::kernel::profile
