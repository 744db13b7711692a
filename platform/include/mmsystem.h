// The multimedia part of the 16-bit Windows interface as Tamboro's programs
// see it: the media control interface (MCI) with its cdaudio device, and the
// auxiliary audio devices that hold the CD-audio and line-in volume.
//
// Every declaration here is written for this project from the interface's
// documented behaviour; numeric values of commands, flags, items and error
// codes are the public ones.
#pragma once

#include <windows.h>

#include <cstdint>

typedef UINT MMRESULT;    // results of the auxiliary audio functions
typedef DWORD MCIERROR;   // results of mciSendCommand
typedef UINT MCIDEVICEID; // 16 bits, as everywhere in this interface
typedef UINT VERSION;     // high byte major, low byte minor
// The width of an address: mciSendCommand's second parameter carries the
// address of a parameter record (a far pointer in the 16-bit interface).
typedef uintptr_t DWORD_PTR;

// ---------------------------------------------------------------------------
// Results of the multimedia functions

#define MMSYSERR_NOERROR 0
#define MMSYSERR_BASE 0
#define MMSYSERR_ERROR (MMSYSERR_BASE + 1)
#define MMSYSERR_BADDEVICEID (MMSYSERR_BASE + 2)
#define MMSYSERR_NOTENABLED (MMSYSERR_BASE + 3)
#define MMSYSERR_ALLOCATED (MMSYSERR_BASE + 4)
#define MMSYSERR_INVALHANDLE (MMSYSERR_BASE + 5)
#define MMSYSERR_NODRIVER (MMSYSERR_BASE + 6)
#define MMSYSERR_NOMEM (MMSYSERR_BASE + 7)
#define MMSYSERR_NOTSUPPORTED (MMSYSERR_BASE + 8)
#define MMSYSERR_BADERRNUM (MMSYSERR_BASE + 9)
#define MMSYSERR_INVALFLAG (MMSYSERR_BASE + 10)
#define MMSYSERR_INVALPARAM (MMSYSERR_BASE + 11)

#define MAXPNAMELEN 32

// ---------------------------------------------------------------------------
// Auxiliary audio devices

#define AUXCAPS_CDAUDIO 1  // wTechnology: the CD drive's audio output
#define AUXCAPS_AUXIN 2    // wTechnology: the line input

#define AUXCAPS_VOLUME 0x0001    // dwSupport: the device has volume control
#define AUXCAPS_LRVOLUME 0x0002  // dwSupport: separate left and right levels

// 44 bytes, as in the 16-bit interface.
struct AUXCAPS {
    UINT wMid;
    UINT wPid;
    VERSION vDriverVersion;
    char szPname[MAXPNAMELEN];
    UINT wTechnology;
    DWORD dwSupport;
};
typedef AUXCAPS* LPAUXCAPS;

UINT auxGetNumDevs();
UINT auxGetDevCaps(UINT uDeviceID, LPAUXCAPS lpCaps, UINT uSize);
// The volume word: low word the left channel, high word the right, each
// 0 (silent) to 0xFFFF (full). A mono device uses the low word only.
UINT auxGetVolume(UINT uDeviceID, LPDWORD lpdwVolume);
UINT auxSetVolume(UINT uDeviceID, DWORD dwVolume);

// ---------------------------------------------------------------------------
// Media control interface: commands

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_ESCAPE 0x0805
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808
#define MCI_PAUSE 0x0809
#define MCI_INFO 0x080A
#define MCI_GETDEVCAPS 0x080B
#define MCI_SPIN 0x080C
#define MCI_SET 0x080D
#define MCI_STEP 0x080E
#define MCI_RECORD 0x080F
#define MCI_SYSINFO 0x0810
#define MCI_BREAK 0x0811
#define MCI_SOUND 0x0812
#define MCI_SAVE 0x0813
#define MCI_STATUS 0x0814
#define MCI_CUE 0x0830
#define MCI_REALIZE 0x0840
#define MCI_WINDOW 0x0841
#define MCI_PUT 0x0842
#define MCI_WHERE 0x0843
#define MCI_FREEZE 0x0844
#define MCI_UNFREEZE 0x0845
#define MCI_LOAD 0x0850
#define MCI_CUT 0x0851
#define MCI_COPY 0x0852
#define MCI_PASTE 0x0853
#define MCI_UPDATE 0x0854
#define MCI_RESUME 0x0855
#define MCI_DELETE 0x0856

#define MCI_ALL_DEVICE_ID 0xFFFF

// Flags every command takes
#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L
#define MCI_TRACK 0x00000010L

// MCI_OPEN flags
#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_ALIAS 0x00000400L
#define MCI_OPEN_ELEMENT_ID 0x00000800L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L

// MCI_SEEK flags
#define MCI_SEEK_TO_START 0x00000100L
#define MCI_SEEK_TO_END 0x00000200L

// MCI_STATUS flags and items
#define MCI_STATUS_ITEM 0x00000100L
#define MCI_STATUS_START 0x00000200L

#define MCI_STATUS_LENGTH 0x00000001L
#define MCI_STATUS_POSITION 0x00000002L
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003L
#define MCI_STATUS_MODE 0x00000004L
#define MCI_STATUS_MEDIA_PRESENT 0x00000005L
#define MCI_STATUS_TIME_FORMAT 0x00000006L
#define MCI_STATUS_READY 0x00000007L
#define MCI_STATUS_CURRENT_TRACK 0x00000008L

// The cdaudio device's own status item: the kind of a track (with MCI_TRACK).
#define MCI_CD_OFFSET 1088
#define MCI_CDA_STATUS_TYPE_TRACK 0x00004001L
#define MCI_CDA_TRACK_AUDIO (MCI_CD_OFFSET + 0)
#define MCI_CDA_TRACK_OTHER (MCI_CD_OFFSET + 1)

// MCI_INFO flags. The cdaudio device answers only the two below, an
// addition of this platform: the names the disc carries (its CD-TEXT, or
// a cue sheet's TITLE and PERFORMER lines) in the programs' code page,
// the disc's own, or with MCI_TRACK the track's title (MCI_CDA_INFO_PARMS).
// An empty text where the disc names nothing; MCIERR_PARAM_OVERFLOW (the
// text cut to fit) when dwRetSize is too small.
#define MCI_CDA_INFO_TITLE 0x00010000L
#define MCI_CDA_INFO_PERFORMER 0x00020000L

// MCI_SET flags
#define MCI_SET_DOOR_OPEN 0x00000100L
#define MCI_SET_DOOR_CLOSED 0x00000200L
#define MCI_SET_TIME_FORMAT 0x00000400L
#define MCI_SET_AUDIO 0x00000800L
#define MCI_SET_VIDEO 0x00001000L
#define MCI_SET_ON 0x00002000L
#define MCI_SET_OFF 0x00004000L

// Time formats
#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_HMS 1
#define MCI_FORMAT_MSF 2
#define MCI_FORMAT_FRAMES 3
#define MCI_FORMAT_SMPTE_24 4
#define MCI_FORMAT_SMPTE_25 5
#define MCI_FORMAT_SMPTE_30 6
#define MCI_FORMAT_SMPTE_30DROP 7
#define MCI_FORMAT_BYTES 8
#define MCI_FORMAT_SAMPLES 9
#define MCI_FORMAT_TMSF 10

// Modes (answers of MCI_STATUS_MODE)
#define MCI_STRING_OFFSET 512
#define MCI_MODE_NOT_READY (MCI_STRING_OFFSET + 12)
#define MCI_MODE_STOP (MCI_STRING_OFFSET + 13)
#define MCI_MODE_PLAY (MCI_STRING_OFFSET + 14)
#define MCI_MODE_RECORD (MCI_STRING_OFFSET + 15)
#define MCI_MODE_SEEK (MCI_STRING_OFFSET + 16)
#define MCI_MODE_PAUSE (MCI_STRING_OFFSET + 17)
#define MCI_MODE_OPEN (MCI_STRING_OFFSET + 18)

// Device types (MCI_OPEN_TYPE_ID)
#define MCI_DEVTYPE_VCR 513
#define MCI_DEVTYPE_VIDEODISC 514
#define MCI_DEVTYPE_OVERLAY 515
#define MCI_DEVTYPE_CD_AUDIO 516
#define MCI_DEVTYPE_DAT 517
#define MCI_DEVTYPE_SCANNER 518
#define MCI_DEVTYPE_ANIMATION 519
#define MCI_DEVTYPE_DIGITAL_VIDEO 520
#define MCI_DEVTYPE_OTHER 521
#define MCI_DEVTYPE_WAVEFORM_AUDIO 522
#define MCI_DEVTYPE_SEQUENCER 523

// ---------------------------------------------------------------------------
// The completion notification: MM_MCINOTIFY posted to the window named in
// the request's dwCallback; wParam the code, low word of lParam the device.

#define MM_MCINOTIFY 0x3B9

#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

// ---------------------------------------------------------------------------
// Error codes

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_PARSER_INTERNAL (MCIERR_BASE + 15)
#define MCIERR_DRIVER_INTERNAL (MCIERR_BASE + 16)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_DRIVER (MCIERR_BASE + 22)
#define MCIERR_CANNOT_USE_ALL (MCIERR_BASE + 23)
#define MCIERR_MULTIPLE (MCIERR_BASE + 24)
#define MCIERR_EXTENSION_NOT_FOUND (MCIERR_BASE + 25)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_FILE_NOT_SAVED (MCIERR_BASE + 30)
#define MCIERR_DEVICE_TYPE_REQUIRED (MCIERR_BASE + 31)
#define MCIERR_DEVICE_LOCKED (MCIERR_BASE + 32)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_BAD_CONSTANT (MCIERR_BASE + 34)
#define MCIERR_MUST_USE_SHAREABLE (MCIERR_BASE + 35)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_NO_CLOSING_QUOTE (MCIERR_BASE + 38)
#define MCIERR_DUPLICATE_FLAGS (MCIERR_BASE + 39)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_UNNAMED_RESOURCE (MCIERR_BASE + 42)
#define MCIERR_NEW_REQUIRES_ALIAS (MCIERR_BASE + 43)
#define MCIERR_NOTIFY_ON_AUTO_OPEN (MCIERR_BASE + 44)
#define MCIERR_NO_ELEMENT_ALLOWED (MCIERR_BASE + 45)
#define MCIERR_NONAPPLICABLE_FUNCTION (MCIERR_BASE + 46)
#define MCIERR_ILLEGAL_FOR_AUTO_OPEN (MCIERR_BASE + 47)
#define MCIERR_FILENAME_REQUIRED (MCIERR_BASE + 48)
#define MCIERR_EXTRA_CHARACTERS (MCIERR_BASE + 49)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)
#define MCIERR_GET_CD (MCIERR_BASE + 51)
#define MCIERR_SET_CD (MCIERR_BASE + 52)
#define MCIERR_SET_DRIVE (MCIERR_BASE + 53)
#define MCIERR_DEVICE_LENGTH (MCIERR_BASE + 54)
#define MCIERR_DEVICE_ORD_LENGTH (MCIERR_BASE + 55)
#define MCIERR_NO_INTEGER (MCIERR_BASE + 56)
#define MCIERR_NO_WINDOW (MCIERR_BASE + 90)
#define MCIERR_CREATEWINDOW (MCIERR_BASE + 91)
#define MCIERR_FILE_READ (MCIERR_BASE + 92)
#define MCIERR_FILE_WRITE (MCIERR_BASE + 93)
#define MCIERR_CUSTOM_DRIVER_BASE (MCIERR_BASE + 256)

// ---------------------------------------------------------------------------
// Time packings

// MSF: minutes in bits 0-7, seconds in 8-15, frames (1/75 s) in 16-23.
#define MCI_MSF_MINUTE(msf) ((BYTE)(msf))
#define MCI_MSF_SECOND(msf) ((BYTE)(((WORD)(msf)) >> 8))
#define MCI_MSF_FRAME(msf) ((BYTE)((DWORD)(msf) >> 16))
#define MCI_MAKE_MSF(m, s, f) \
    ((DWORD)(((BYTE)(m) | ((WORD)(BYTE)(s) << 8)) | (((DWORD)(BYTE)(f)) << 16)))

// TMSF: track in bits 0-7, minutes in 8-15, seconds in 16-23, frames in 24-31.
#define MCI_TMSF_TRACK(tmsf) ((BYTE)(tmsf))
#define MCI_TMSF_MINUTE(tmsf) ((BYTE)(((WORD)(tmsf)) >> 8))
#define MCI_TMSF_SECOND(tmsf) ((BYTE)((DWORD)(tmsf) >> 16))
#define MCI_TMSF_FRAME(tmsf) ((BYTE)((DWORD)(tmsf) >> 24))
#define MCI_MAKE_TMSF(t, m, s, f)                                  \
    ((DWORD)(((BYTE)(t) | ((WORD)(BYTE)(m) << 8)) |                \
             (((DWORD)((BYTE)(s) | ((WORD)(BYTE)(f) << 8))) << 16)))

// HMS: hours in bits 0-7, minutes in 8-15, seconds in 16-23.
#define MCI_HMS_HOUR(hms) ((BYTE)(hms))
#define MCI_HMS_MINUTE(hms) ((BYTE)(((WORD)(hms)) >> 8))
#define MCI_HMS_SECOND(hms) ((BYTE)((DWORD)(hms) >> 16))
#define MCI_MAKE_HMS(h, m, s) \
    ((DWORD)(((BYTE)(h) | ((WORD)(BYTE)(m) << 8)) | (((DWORD)(BYTE)(s)) << 16)))

// ---------------------------------------------------------------------------
// Parameter records. dwCallback's low word is the window that receives
// MM_MCINOTIFY when the request carries MCI_NOTIFY.

struct MCI_GENERIC_PARMS {
    DWORD dwCallback;
};
typedef MCI_GENERIC_PARMS* LPMCI_GENERIC_PARMS;

struct MCI_OPEN_PARMS {
    DWORD dwCallback;
    UINT wDeviceID;  // filled in by MCI_OPEN
    UINT wReserved0;
    LPCSTR lpstrDeviceType;  // "cdaudio"; with MCI_OPEN_TYPE_ID the type number in the low word
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
};
typedef MCI_OPEN_PARMS* LPMCI_OPEN_PARMS;

struct MCI_PLAY_PARMS {
    DWORD dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};
typedef MCI_PLAY_PARMS* LPMCI_PLAY_PARMS;

struct MCI_SEEK_PARMS {
    DWORD dwCallback;
    DWORD dwTo;
};
typedef MCI_SEEK_PARMS* LPMCI_SEEK_PARMS;

struct MCI_SET_PARMS {
    DWORD dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};
typedef MCI_SET_PARMS* LPMCI_SET_PARMS;

struct MCI_STATUS_PARMS {
    DWORD dwCallback;
    DWORD dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};
typedef MCI_STATUS_PARMS* LPMCI_STATUS_PARMS;

struct MCI_INFO_PARMS {
    DWORD dwCallback;
    LPSTR lpstrReturn;
    DWORD dwRetSize;
};
typedef MCI_INFO_PARMS* LPMCI_INFO_PARMS;

// MCI_INFO_PARMS with the track (MCI_TRACK) of the cdaudio device's texts.
struct MCI_CDA_INFO_PARMS {
    DWORD dwCallback;
    LPSTR lpstrReturn;
    DWORD dwRetSize;
    DWORD dwTrack;
};
typedef MCI_CDA_INFO_PARMS* LPMCI_CDA_INFO_PARMS;

// ---------------------------------------------------------------------------
// Functions

// Sends one command to an open device (MCI_OPEN: device 0). dwParam1 holds
// the flags, dwParam2 the address of the command's parameter record (or 0).
// Returns 0 or an MCIERR_ code.
DWORD mciSendCommand(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2);

// The same with the parameter record's address given as a pointer.
template <class Parms>
inline DWORD mciSendCommand(UINT wDeviceID, UINT uMessage, DWORD dwParam1, Parms* dwParam2) {
    return mciSendCommand(wDeviceID, uMessage, dwParam1, reinterpret_cast<DWORD_PTR>(dwParam2));
}

// The text of an MCIERR_ code; FALSE (and an empty text) for an unknown code.
BOOL mciGetErrorString(DWORD dwError, LPSTR lpstrBuffer, UINT uLength);
