// Private to the kernel part: what its files share with each other.
// Nothing outside platform/kernel/ includes this.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat::kernel {

// ---- Prefix (config.cpp) -------------------------------------------------
// Makes a host directory and its parents once; later calls for the same
// directory cost nothing.
void EnsureDirectory(const std::string& hostDir);
// The host path of the running executable (/proc/self/exe), read once;
// empty when it cannot be read.
std::string ExecutablePath();

// ---- Drives and the DOS current directory (paths.cpp) ----------------------
// The host directory behind a drive letter ('A'..'Z'), empty when the drive
// does not exist.
std::string DriveRoot(char drive);
char CurrentDrive();                       // 'A'..'Z'
bool SetCurrentDrive(char drive);          // false when the drive does not exist
std::string CurrentDirectory(char drive);  // "\" or "\TAMBORO\DATA", no drive
void SetCurrentDirectory(char drive, const std::string& dir);

// Splits a DOS path into its drive and its normalised components (".", ".."
// and empty components resolved against the drive's current directory).
// False when the drive does not exist.
bool SplitDosPath(const char* path, char* drive, std::vector<std::string>* components);

// True for a name with neither drive nor directory ("TAMBORO.INI").
bool IsBareName(const char* name);

// Joins a directory's host path and the name of one of its entries,
// using the spelling of an existing entry that matches without regard to
// case (the name as given when none does).
std::string MatchEntry(const std::string& hostDir, const std::string& name);

// ---- Files (files.cpp) ---------------------------------------------------
// The search for a bare name: the current directory, the program's
// directory, the installed program's data directory (<bin>/../share/<name>),
// the Windows directory, the system directory. Returns the host
// path of the first existing file, or empty.
std::string SearchFile(const char* name);

// Writes all `size` bytes, retrying short writes and interruptions; false
// on an error.
bool WriteAll(int fd, const void* data, size_t size);

}  // namespace plat::kernel
