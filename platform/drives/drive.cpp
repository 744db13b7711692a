// The drive of this process: chosen by TAMBORO_CDROM, changed by the
// automation script's `insert` and `eject`.
#include "drives/drive.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drives/drives.h"
#include "kernel/kernel.h"

namespace plat::drives {

namespace {

// Never destroyed: its plays hold events in the platform's queue and the
// audio device's callback, which may outlive the order of static
// destruction at exit.
struct Holder {
    std::unique_ptr<Drive> drive;
};
std::unique_ptr<Drive>& TheDrive() {
    static Holder* holder = new Holder;
    return holder->drive;
}

std::function<void(bool)>& EndHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

std::string UnknownDrive(const std::string& spec) {
    return "TAMBORO_CDROM: unknown drive '" + plat::Printable(spec) +
           "' (demo, sim:FILE, image:FILE, device, device:/dev/srN, device-analog or device-analog:/dev/srN)";
}

std::unique_ptr<Drive> MakeFromConfig() {
    std::string spec = plat::Config("TAMBORO_CDROM");
    if (spec.empty()) {
        // A real drive when the machine has one, else the demo disc, so the
        // player always has something to play.
        if (DeviceDriveExists()) {
            std::string error;
            if (auto d = MakeDeviceDrive("", &error)) return d;
        }
        return MakeDemoDrive();
    }
    if (spec == "demo") return MakeDemoDrive();
    if (spec.rfind("sim:", 0) == 0) {
        std::string file = spec.substr(4);
        if (file.empty()) return MakeSimulatedDrive("sim:", nullptr);
        SimDisc disc;
        std::string error;
        if (!ParseSimDisc(file, &disc, &error)) ConfigError("TAMBORO_CDROM: " + error);
        return MakeSimulatedDrive(spec, &disc);
    }
    if (spec.rfind("image:", 0) == 0) {
        std::string error;
        auto d = MakeImageDrive(spec.substr(6), &error);
        if (!d) ConfigError("TAMBORO_CDROM: " + error);
        return d;
    }
    if (spec == "device" || spec.rfind("device:", 0) == 0) {
        std::string error;
        auto d = MakeDeviceDrive(spec == "device" ? "" : spec.substr(7), &error);
        if (!d) ConfigError("TAMBORO_CDROM: " + error);
        return d;
    }
    // The drive's analog output, for a drive that cannot give its audio
    // digitally (and a machine whose drive is wired to the sound card).
    if (spec == "device-analog" || spec.rfind("device-analog:", 0) == 0) {
        std::string error;
        auto d = MakeAnalogDrive(spec == "device-analog" ? "" : spec.substr(14), &error);
        if (!d) ConfigError("TAMBORO_CDROM: " + error);
        return d;
    }
    ConfigError(UnknownDrive(spec));
}

// A path named for the real drive must be a CD drive (one with no disc in
// it is the empty drive), or for `device:` an image file read through the
// drive's path; anything else is refused before the program starts.
void CheckDrivePath(const std::string& path, bool fileAllowed) {
    auto refuse = [&](const std::string& why) {
        ConfigError("TAMBORO_CDROM: " + plat::Printable(path) + " " + why);
    };
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");
    if (S_ISREG(st.st_mode) && fileAllowed) return;
    if (!S_ISBLK(st.st_mode)) refuse("is not a CD drive");
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");
    bool cd = ioctl(fd, CDROM_GET_CAPABILITY, 0) >= 0;
    close(fd);
    if (!cd) refuse("is not a CD drive");
}

}  // namespace

void CheckDriveSetting() {
    std::string spec = plat::Config("TAMBORO_CDROM");
    if (spec.empty() || spec == "demo" || spec == "sim:" || spec == "device" || spec == "device-analog") return;
    if (spec.rfind("sim:", 0) == 0) {
        SimDisc disc;
        std::string error;
        if (!ParseSimDisc(spec.substr(4), &disc, &error)) ConfigError("TAMBORO_CDROM: " + error);
        return;
    }
    if (spec.rfind("device:", 0) == 0 && spec.size() > 7) return CheckDrivePath(spec.substr(7), true);
    if (spec.rfind("device-analog:", 0) == 0 && spec.size() > 14) return CheckDrivePath(spec.substr(14), false);
    // An image is looked at only when the drive is used.
    if (spec.rfind("image:", 0) == 0 && spec.size() > 6) return;
    ConfigError(UnknownDrive(spec));
}

int Toc::TrackAt(uint32_t frame) const {
    int n = Tracks();
    for (int t = n; t >= 1; --t)
        if (frame >= starts[t - 1]) return t;
    return n >= 1 ? 1 : 0;
}

Drive* Current() {
    auto& d = TheDrive();
    if (!d) d = MakeFromConfig();
    return d.get();
}

void SetPlayEndHandler(std::function<void(bool)> handler) { EndHandler() = std::move(handler); }

void PlayEnded(bool reached) {
    if (EndHandler()) EndHandler()(reached);
}

void CdLevelChanging() {
    // Write the audio played so far at the old level.
    if (auto& d = TheDrive()) d->Update();
}

void CdLevelChanged() {
    if (auto& d = TheDrive()) d->LevelChanged();
}

void ConfigError(const std::string& message) { plat::ConfigFailure(message); }

bool Insert(const std::string& discFile, std::string* error) {
    SimDisc disc;
    std::string message;
    if (!ParseSimDisc(discFile, &disc, &message)) {
        if (error) *error = message;
        return false;
    }
    auto& d = TheDrive();
    if (d && IsSimulated(d.get())) {
        LoadSimDisc(d.get(), disc);
        return true;
    }
    // Another kind of drive: its disc comes out, and the simulated drive
    // takes its place with the new disc.
    if (d) {
        std::string ignored;
        d->Eject(&ignored);
    }
    d = MakeSimulatedDrive("sim:" + discFile, &disc);
    return true;
}

bool Eject(std::string* error) {
    std::string message;
    if (Current()->Eject(&message)) return true;
    if (error) *error = message;
    return false;
}

}  // namespace plat::drives
