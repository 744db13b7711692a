#include "volume/volume_model.h"

#include <mmsystem.h>

#include <algorithm>

#include "library/settings_file.h"
#include "playback/disc_state.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

namespace {

// Face controls of the readouts and the bars.
constexpr int FACE_VOLLEFTPANEL = 6;
constexpr int FACE_VOLRIGHTPANEL = 9;

constexpr COLORREF READOUT_GREEN = RGB(0, 255, 0);
constexpr COLORREF READOUT_RED = RGB(255, 0, 0);

// A device volume was read by the set-up (or for a new audio source) and
// is owed back to the device at close. Together with volScale, which every
// reset of the disc sets to 0, it says "read since the last reset".
bool deviceVolumeSaved;

// The support test: volume control alone, or with separate levels.
bool SupportsVolume(DWORD support) {
    return support == AUXCAPS_VOLUME || support == (AUXCAPS_VOLUME | AUXCAPS_LRVOLUME);
}
bool SeparateChannels(DWORD support) { return support == (AUXCAPS_VOLUME | AUXCAPS_LRVOLUME); }

// A level as the file or the device gives it, brought into 1..25.
uint16_t ClampLevel(int level) {
    return (uint16_t)std::clamp(level, VOLUME_LEVEL_MIN, VOLUME_LEVEL_MAX);
}

// The device's support, read, and its volume saved; the levels are
// computed by the caller. False when the device has no volume control.
bool ReadDevice(const AUXCAPS& caps) {
    DiscState& s = discState;
    if (!SupportsVolume(caps.dwSupport)) {
        s.volumeSupported = 0;
        return false;
    }
    s.volScale = VOLUME_SCALE;
    s.volumeSupported = 1;
    DWORD volume = 0;
    if (auxGetVolume(s.auxDevice, &volume) == MMSYSERR_NOERROR) {
        s.savedDeviceVolume = volume;
        deviceVolumeSaved = true;
    } else {
        // Nothing was read: nothing is owed back at close.
        s.savedDeviceVolume = 0;
        deviceVolumeSaved = false;
    }
    return true;
}

void ScaleLevels(DWORD support) {
    DiscState& s = discState;
    s.scaledLeft = ScaleLevel(s.volLeft);
    s.leftChannelSet = 1;
    if (SeparateChannels(support)) {
        s.scaledRight = ScaleLevel(s.volRight);
        s.rightChannelSeparate = 1;
    } else {
        s.scaledRight = s.scaledLeft;
        s.rightChannelSeparate = 0;
    }
}

// The partner level after a coupled step: it moves by the step but never
// out of 1..25 (levels that differ could otherwise leave the range); a
// partner below the range (a device volume read as level 0) is not raised
// by a step down.
uint16_t CoupledLevel(uint16_t other, int step) {
    int moved = std::clamp((int)(int16_t)other + step, VOLUME_LEVEL_MIN, VOLUME_LEVEL_MAX);
    if ((step < 0 && moved > (int16_t)other) || (step > 0 && moved < (int16_t)other))
        return other;
    return (uint16_t)moved;
}

// Moves the focus ring to a volume bar, as a click on it does.
void FocusBar(int record) {
    if (focusedControl != record) UnmarkFocus();
    focusedControl = (int16_t)record;
    if (HWND bar = FaceChildWindow(record)) SetFocus(bar);
}

// The levels at a disc load (and for a new audio source): the stored ones
// when the scope in force keeps them for the start, else the device's own.
void SetUpLevels(const AUXCAPS& caps) {
    DiscState& s = discState;
    const bool separate = SeparateChannels(caps.dwSupport);
    if ((s.setLocal || s.setGlobal) && s.volStartup) {
        const char* section = s.setLocal ? s.discId : OPTIONS_SECTION;
        // Hand-edited levels are brought into 1..25.
        s.volLeft = ClampLevel(ReadSettingInt(section, "volleft", 1));
        s.volRight = ClampLevel(ReadSettingInt(section, "volright", 1));
    } else {
        s.volLeft = (uint16_t)(int32_t)((float)LOWORD(s.savedDeviceVolume) / VOLUME_SCALE);
        // A device without a separate right level plays both channels at
        // the left level, and the right level shows the same; left at 0 it
        // would hold the mini layout's down button and the lock at nothing.
        s.volRight = separate ? (uint16_t)(int32_t)((float)HIWORD(s.savedDeviceVolume) / VOLUME_SCALE)
                              : s.volLeft;
    }
    ScaleLevels(caps.dwSupport);
}

}  // namespace

uint16_t ScaleLevel(uint16_t level) {
    const int32_t value = (int32_t)((float)level * discState.volScale);
    return (uint16_t)(value & 0xFFFF);
}

bool ChooseAuxDevice(int16_t source, AUXCAPS* caps) {
    const UINT n = auxGetNumDevs();
    *caps = AUXCAPS{};
    for (UINT i = 0; i < n; ++i) {
        AUXCAPS c{};
        auxGetDevCaps(i, &c, sizeof c);
        if (i == discState.auxDevice) *caps = c;
        if (c.wTechnology == (UINT)(uint16_t)source) {
            discState.auxDevice = (uint16_t)i;
            *caps = c;
            return true;
        }
    }
    return false;
}

void SetupDiscVolume() {
    DiscState& s = discState;
    if (s.setLocal) {
        s.volControl = s.localControl;
        s.volLocked = s.localVolLocked;
        s.volStartup = s.localVolStartup;
    } else if (s.setGlobal) {
        s.volControl = s.globalControl;
        s.volLocked = s.globalVolLocked;
        s.volStartup = s.globalVolStartup;
    } else {
        s.volControl = s.volLocked = s.volStartup = 0;
    }

    // The capability record tested is the one of the device used: when no
    // device matches the source, auxDevice keeps its value and its own
    // record counts (not the last one examined); with no device at all
    // there is no record, and volume counts as unsupported.
    AUXCAPS caps;
    ChooseAuxDevice(s.audioSource, &caps);
    if (!ReadDevice(caps)) return;

    SetUpLevels(caps);
    ApplyVolume();
}

bool SwitchAudioSource(int16_t source) {
    DiscState& s = discState;
    const uint16_t old = s.auxDevice;
    AUXCAPS caps{};
    if (!ChooseAuxDevice(source, &caps) || s.auxDevice == old) return false;
    // The device left behind gets back what it had; the new one is read
    // before anything is sent to it, and its levels are set up as a disc
    // load sets them (both alike for a device without a separate right
    // level), so the bars, the steps and the device agree.
    if (deviceVolumeSaved && s.volScale != 0.0f) auxSetVolume(old, s.savedDeviceVolume);
    deviceVolumeSaved = false;
    if (!ReadDevice(caps)) return true;
    SetUpLevels(caps);
    return true;
}
void ApplyVolume() {
    const DiscState& s = discState;
    const DWORD left = LOWORD(s.scaledLeft), right = LOWORD(s.scaledRight);
    const DWORD word = (uint16_t)s.volControl >= VOLMODE_RIGHTLEFT ? MAKELONG(right, left)
                                                                  : MAKELONG(left, right);
    auxSetVolume(s.auxDevice, word);
}

void SaveVolumeLevels() {
    const DiscState& s = discState;
    const char* section = s.setLocal ? s.discId : s.setGlobal ? OPTIONS_SECTION : nullptr;
    if (!section) return;
    WriteSettingInt(section, "volleft", s.volLeft);
    WriteSettingInt(section, "volright", s.volRight);
}

void StepVolumeBar(HWND window, WPARAM code, LPARAM lParam) {
    DiscState& s = discState;
    if (!s.discLoaded || !s.volumeSupported) return;
    const HWND bar = HWND((uint16_t)HIWORD(lParam));
    const bool fromMini = lParam == VOLUME_FROM_MINI;
    const bool coupledByLayout = s.miniLayout != 0;

    for (int branch = 0; branch < 2; ++branch) {
        const bool right = branch == 1;
        if (!right && !(bar == FaceChildWindow(FACE_VOLLEFTBAR) || s.miniLayout)) continue;
        if (right && bar != FaceChildWindow(FACE_VOLRIGHTBAR)) continue;
        uint16_t& own = right ? s.volRight : s.volLeft;
        uint16_t& other = right ? s.volLeft : s.volRight;
        uint32_t& ownScaled = right ? s.scaledRight : s.scaledLeft;
        uint32_t& otherScaled = right ? s.scaledLeft : s.scaledRight;

        if (!fromMini) FocusBar(right ? FACE_VOLRIGHTBAR : FACE_VOLLEFTBAR);

        const int level = (int16_t)own;
        int step = 0;
        switch (code) {
            case SB_LINEUP: step = level - 1 >= (int16_t)s.volMin ? -1 : 0; break;
            case SB_LINEDOWN: step = level + 1 <= (int16_t)s.volMax ? 1 : 0; break;
            case SB_PAGEUP: step = level - 5 >= (int16_t)s.volMin ? -5 : 0; break;
            case SB_PAGEDOWN: step = level + 5 <= (int16_t)s.volMax ? 5 : 0; break;
            case SB_THUMBPOSITION: step = (int16_t)LOWORD(lParam) - level; break;
            default: break;
        }
        if (step == 0) continue;
        const bool together =
            s.volControl == VOLMODE_SINGLE || s.volLocked || (!right && coupledByLayout);
        // The partner limit of the lock (and of the mini layout); a partner
        // that would leave 1..25 drops the step.
        if ((s.volLocked || coupledByLayout)) {
            const int partner = (int16_t)other + step;
            if (partner < VOLUME_LEVEL_MIN || partner > VOLUME_LEVEL_MAX) continue;
        }
        // The thumb's own range is 1..25, the line and page steps are
        // bounded above: the own level stays in range.
        own = (uint16_t)(level + step);
        ownScaled = ScaleLevel(own);
        SendMessage(window, right ? MSG_SHOWVOLRIGHT : MSG_SHOWVOLLEFT, 0, 0);
        if (together) {
            other = CoupledLevel(other, step);
            otherScaled = ScaleLevel(other);
            SendMessage(window, right ? MSG_SHOWVOLLEFT : MSG_SHOWVOLRIGHT, 0, 0);
        }
        ApplyVolume();
        SaveVolumeLevels();
    }
}

void SetVolumeLevel(HWND window, uint16_t level) {
    DiscState& s = discState;
    if (!s.discLoaded || !s.volumeSupported) return;
    const int low = (int16_t)s.volMin, high = (int16_t)s.volMax;
    const int target = low + (int)(((long)level * (high - low) + 0x7FFF) / 0xFFFF);
    const int louder = std::max((int)(int16_t)s.volLeft, (int)(int16_t)s.volRight);
    const int step = target - louder;
    if (step == 0) return;
    auto thumb = [&](int record, int own) {
        const HWND bar = FaceChildWindow(record);
        const int to = std::clamp(own + step, low, high);
        SendMessage(window, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG((WORD)to, (WORD)(uint16_t)bar));
    };
    const int right = (int16_t)s.volRight;
    thumb(FACE_VOLLEFTBAR, (int16_t)s.volLeft);
    // A right bar of its own that did not follow the left one moves too.
    if ((int16_t)s.volRight == right && s.volControl != VOLMODE_SINGLE && !s.miniLayout)
        thumb(FACE_VOLRIGHTBAR, right);
}

LRESULT StepMiniVolume(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SendMessage(window, WM_HSCROLL, message == CMD_VOLUMEUP ? SB_LINEDOWN : SB_LINEUP,
                VOLUME_FROM_MINI);
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT DrawVolumeReadout(HWND window, bool right) {
    const DiscState& s = discState;
    const int16_t level = (int16_t)(right ? s.volRight : s.volLeft);
    const int panel = right ? FACE_VOLRIGHTPANEL : FACE_VOLLEFTPANEL;
    const int barRecord = right ? FACE_VOLRIGHTBAR : FACE_VOLLEFTBAR;

    // The readouts belong to the full layout's face with the volume
    // control: in the mini layout, minimised, or with the control
    // excluded (the banner stands there) only the bar follows the level.
    if (!s.miniLayout && !isMinimized && !s.excludeVolumeControl) {
        HDC dc = GetDC(window);
        if (dc) {
            FaceControl& r = faceControls[panel];
            DrawFaceControl(dc, window, &r, panel);
            HPEN pen = CreatePen(PS_SOLID, 4, READOUT_GREEN);
            HGDIOBJ old = SelectObject(dc, pen);
            bool red = false;
            // Lines 1 to 18 green, from 19 on red.
            for (int i = 1; i < level; ++i) {
                const int x = 6 * i;
                MoveTo(dc, r.left + x - 1, r.top + 10);
                LineTo(dc, r.left + x - 1, r.top + 5);
                if (x > 102 && !red) {
                    SelectObject(dc, old);
                    DeleteObject(pen);
                    pen = CreatePen(PS_SOLID, 4, READOUT_RED);
                    SelectObject(dc, pen);
                    red = true;
                }
            }
            SelectObject(dc, old);
            DeleteObject(pen);
            ReleaseDC(window, dc);
        }
    }
    if (HWND bar = FaceChildWindow(barRecord)) SetScrollPos(bar, SB_CTL, level, TRUE);
    return 1;
}

void RestoreDeviceVolume() {
    const DiscState& s = discState;
    // Nothing read since the last reset (no disc, no device, no volume
    // control): the device keeps what it has rather than being silenced.
    if (!deviceVolumeSaved || s.volScale == 0.0f) return;
    auxSetVolume(s.auxDevice, s.savedDeviceVolume);
}
