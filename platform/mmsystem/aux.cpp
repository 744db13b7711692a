// The auxiliary audio devices: the simulated devices of TAMBORO_AUX, each a
// technology (CD audio or line in), a kind of volume control and a level.
// The first CD-audio device's level is applied to what the drive plays.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "drives/drive.h"
#include "kernel/kernel.h"
#include "mmsystem/mm.h"

namespace plat::mm {

namespace {

// How a device's level may be set. It decides how much of a level is kept, which support bits
// auxGetDevCaps reports, and whether auxGetVolume and auxSetVolume work or answer
// MMSYSERR_NOTSUPPORTED.
enum class Control { LeftRight, Mono, None };

// The initial values stand in for fields left out of the setting: "auxin" alone becomes a
// left-right device at full level. The low word of volume is the left channel, the high word the
// right.
struct AuxDevice {
    UINT technology = AUXCAPS_CDAUDIO;
    Control control = Control::LeftRight;
    DWORD volume = 0xFFFFFFFFu;
};

std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(v));
    return buf;
}

// "cdaudio:lr:0xffffffff,auxin:mono:0xffff"; the level may be left out
// (full), as may the control (lr). "-" is no auxiliary device at all.
std::vector<AuxDevice> Parse(const std::string& spec) {
    std::vector<AuxDevice> devices;
    if (spec == "-") return devices;
    std::stringstream list(spec);
    for (std::string item; std::getline(list, item, ',');) {
        std::vector<std::string> parts;
        std::stringstream fields(item);
        for (std::string f; std::getline(fields, f, ':');) parts.push_back(f);
        // The code after each call of bad relies on ConfigError not returning; parts[0], for one,
        // is read right after the check for empty parts.
        auto bad = [&](const std::string& why) {
            plat::drives::ConfigError("TAMBORO_AUX: '" + plat::Printable(item) + "': " + why +
                                      " (technology:lr|mono|none:level, e.g. cdaudio:lr:0xffffffff)");
        };
        // An empty item, as in "cdaudio,,auxin", has no parts and is refused. A trailing colon
        // adds no field, so "cdaudio:lr:" has two parts and keeps the full level.
        if (parts.empty() || parts.size() > 3) bad("expected up to three fields");
        AuxDevice d;
        if (parts[0] == "cdaudio") d.technology = AUXCAPS_CDAUDIO;
        else if (parts[0] == "auxin") d.technology = AUXCAPS_AUXIN;
        else bad("the technology is cdaudio or auxin");
        if (parts.size() >= 2) {
            if (parts[1] == "lr") d.control = Control::LeftRight;
            else if (parts[1] == "mono") d.control = Control::Mono;
            else if (parts[1] == "none") d.control = Control::None;
            else bad("the control is lr, mono or none");
        }
        if (parts.size() == 3) {
            char* end = nullptr;
            // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8.
            // Anything left at end, as in "12x", is refused.
            unsigned long v = std::strtoul(parts[2].c_str(), &end, 0);
            if (parts[2].empty() || *end || v > 0xFFFFFFFFul) bad("the level is a 32-bit number");
            d.volume = static_cast<DWORD>(v);
        }
        // Cuts the default 0xFFFFFFFF to 0xFFFF as well, the same form auxSetVolume stores.
        if (d.control == Control::Mono) d.volume &= 0xFFFF;
        devices.push_back(d);
    }
    return devices;
}

// The setting is parsed on the first call and kept from then on. auxSetVolume writes its levels
// into this list.
std::vector<AuxDevice>& Devices() {
    static std::vector<AuxDevice> devices = Parse(plat::Config("TAMBORO_AUX", "cdaudio:lr:0xffffffff"));
    return devices;
}

// An id is the device's place in the setting, from 0. The list is not resized after parsing, so
// the pointer stays valid.
AuxDevice* Find(UINT id) {
    auto& d = Devices();
    return id < d.size() ? &d[id] : nullptr;
}

}  // namespace

// Forces the parse, so a bad setting is reported here and not at the first auxiliary call.
void CheckAuxSetting() { Devices(); }

// Both channels stay at full when there is no CD device or the first has no control; later CD
// devices are not looked at. A left-right volume of 0x4000FFFF gives left 0xFFFF and right 0x4000.
void CdAudioLevel(uint16_t* left, uint16_t* right) {
    *left = *right = 0xFFFF;
    for (const AuxDevice& d : Devices()) {
        if (d.technology != AUXCAPS_CDAUDIO) continue;
        if (d.control == Control::LeftRight) {
            *left = LOWORD(d.volume);
            *right = HIWORD(d.volume);
        } else if (d.control == Control::Mono) {
            *left = *right = LOWORD(d.volume);
        }
        return;
    }
}

}  // namespace plat::mm

using plat::mm::DevLog;

UINT auxGetNumDevs() {
    UINT n = static_cast<UINT>(plat::mm::Devices().size());
    DevLog("AUX GETNUMDEVS -> " + std::to_string(n));
    return n;
}

UINT auxGetDevCaps(UINT uDeviceID, LPAUXCAPS lpCaps, UINT uSize) {
    UINT result = MMSYSERR_NOERROR;
    const plat::mm::AuxDevice* d = plat::mm::Find(uDeviceID);
    if (!d) {
        result = MMSYSERR_BADDEVICEID;
    } else if (!lpCaps) {
        result = MMSYSERR_INVALPARAM;
    } else {
        AUXCAPS caps{};
        caps.wMid = 0x00FF;  // this platform's own drivers
        caps.wPid = d->technology;
        caps.vDriverVersion = 0x0100;
        std::snprintf(caps.szPname, sizeof caps.szPname, "%s",
                      d->technology == AUXCAPS_CDAUDIO ? "Tamboro CD Audio" : "Tamboro Line In");
        caps.wTechnology = d->technology;
        caps.dwSupport = d->control == plat::mm::Control::LeftRight ? (AUXCAPS_VOLUME | AUXCAPS_LRVOLUME)
                         : d->control == plat::mm::Control::Mono    ? AUXCAPS_VOLUME
                                                                    : 0;
        // Copies no more than uSize, so a caller with a shorter structure gets just its leading
        // fields.
        std::memcpy(lpCaps, &caps, uSize < sizeof caps ? uSize : sizeof caps);
    }
    DevLog("AUX GETDEVCAPS DEV=" + std::to_string(uDeviceID) + " -> " + std::to_string(result));
    return result;
}

// The order of the checks decides the answer: a device without a control gives
// MMSYSERR_NOTSUPPORTED even for a null pointer.
UINT auxGetVolume(UINT uDeviceID, LPDWORD lpdwVolume) {
    UINT result = MMSYSERR_NOERROR;
    const plat::mm::AuxDevice* d = plat::mm::Find(uDeviceID);
    std::string shown;
    if (!d) {
        result = MMSYSERR_BADDEVICEID;
    } else if (d->control == plat::mm::Control::None) {
        result = MMSYSERR_NOTSUPPORTED;
    } else if (!lpdwVolume) {
        result = MMSYSERR_INVALPARAM;
    } else {
        *lpdwVolume = d->volume;
        shown = " " + plat::mm::Hex(d->volume);
    }
    DevLog("AUX GETVOLUME DEV=" + std::to_string(uDeviceID) + shown + " -> " + std::to_string(result));
    return result;
}

UINT auxSetVolume(UINT uDeviceID, DWORD dwVolume) {
    UINT result = MMSYSERR_NOERROR;
    plat::mm::AuxDevice* d = plat::mm::Find(uDeviceID);
    if (!d) {
        result = MMSYSERR_BADDEVICEID;
    } else if (d->control == plat::mm::Control::None) {
        result = MMSYSERR_NOTSUPPORTED;
    } else {
        bool cd = d->technology == AUXCAPS_CDAUDIO;
        // Must come before the store: here CdAudioLevel still gives the old level, while at
        // CdLevelChanged it gives the new one.
        if (cd) plat::drives::CdLevelChanging();
        // A mono device keeps the low word only.
        d->volume = d->control == plat::mm::Control::Mono ? (dwVolume & 0xFFFF) : dwVolume;
        if (cd) {
            plat::drives::CdLevelChanged();
            plat::mm::CdAudioChanged();
        }
    }
    // Logs the level as requested, not as kept: a mono device given 0x12345678 stores 0x5678.
    DevLog("AUX SETVOLUME DEV=" + std::to_string(uDeviceID) + " " + plat::mm::Hex(dwVolume) + " -> " +
           std::to_string(result));
    return result;
}
