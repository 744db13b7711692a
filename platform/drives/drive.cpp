// The drive of this process: chosen by TAMBORO_CDROM, changed by the
// automation script's `insert` and `eject`.
#include "drives/drive.h"

#include <cstdio>
#include <cstdlib>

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
    // The image and the device are looked at only when the drive is used.
    if ((spec.rfind("image:", 0) == 0 && spec.size() > 6) || (spec.rfind("device:", 0) == 0 && spec.size() > 7) ||
        (spec.rfind("device-analog:", 0) == 0 && spec.size() > 14))
        return;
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
