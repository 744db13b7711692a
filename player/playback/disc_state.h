// DiscState: the player's one central record — the disc in the drive, where
// playback stands, the time counter, the grid scroll position, the global
// options, the disc's own settings and the volume fields. One instance for
// the whole run; every component reads and writes its fields directly (the
// player runs on one thread).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// transportMode
constexpr int16_t TRANSPORT_NORMAL = 0;       // stopped or playing
constexpr int16_t TRANSPORT_PAUSED = 1;
constexpr int16_t TRANSPORT_FASTFORWARD = 2;
constexpr int16_t TRANSPORT_REWIND = 3;

// Text limits (characters, without the terminating zero).
constexpr int DISC_TEXT_MAX = 35;     // disc name, author, track name
constexpr int DISC_SHORT_MAX = 12;    // category, location
constexpr int DISC_ID_MAX = 11;

// Fields in the record's own order. Flags are 16-bit words holding 0 or 1.
struct DiscState {
    int16_t currentTrack;        // 1-based track in play or last chosen; -1 none
    int32_t discLength;          // MSF-packed length of the whole disc
    int32_t trackCount;
    uint16_t playIndex;          // position in the play order
    int16_t transportMode;
    int16_t statusStringId;      // string id of the status text last shown
    int16_t isPlaying;
    int16_t timeCounterRunning;  // timer 2 runs
    int16_t isScanning;
    int16_t discLoaded;
    int16_t programCount;
    int16_t trackLengthMinutes;
    int16_t trackLengthSeconds;
    int16_t volControl;
    int16_t volLocked;
    int16_t volStartup;
    uint16_t auxDevice;
    char discId[13];
    char discName[37];
    char discAuthor[37];
    char discCategory[14];
    char discLocation[15];
    uint16_t volLeft;
    uint16_t volRight;
    uint16_t volMin;
    uint16_t volMax;
    uint32_t savedDeviceVolume;
    uint32_t scaledLeft;
    uint32_t scaledRight;
    int16_t leftChannelSet;
    int16_t rightChannelSeparate;
    int16_t volumeSupported;
    float volScale;
    // Twenty consecutive 16-bit words, copied as one block by the Options
    // dialog: setLocal .. windowHeight.
    int16_t setLocal;
    int16_t playProgram;         // 0 disc order, 1 the disc's program
    int16_t repeatAtEnd;
    int16_t stopOnExit;
    int16_t startPlayOnStartup;
    int16_t localControl;
    int16_t scanTime;
    int16_t localVolLocked;
    int16_t localVolStartup;
    int16_t saveWindowPosition;
    int16_t miniLayout;
    int16_t excludeVolumeControl;
    int16_t excludeTrackPreview;
    int16_t excludeMiniTips;
    int16_t showRemainingTime;
    int16_t audioSource;
    int16_t windowX;
    int16_t windowY;
    int16_t windowWidth;
    int16_t windowHeight;
    int16_t setGlobal;
    int16_t globalControl;
    int16_t globalVolLocked;
    int16_t globalVolStartup;
    uint16_t positionMin;
    uint16_t positionMax;        // length of currentTrack in seconds
    uint16_t positionSeconds;
    int16_t elapsedMinutes;      // the time counter
    int16_t elapsedSeconds;
    uint16_t gridScrollMin;
    uint16_t gridScrollLimit;    // number of grid scroll positions
    uint16_t gridTopRow;
    // The frames of currentTrack's length beyond its whole seconds: a whole
    // track is played to its true end, frames included.
    int16_t trackLengthFrames;
};

static_assert(offsetof(DiscState, windowHeight) - offsetof(DiscState, setLocal) == 19 * 2,
              "the option block is twenty consecutive 16-bit words");

extern DiscState discState;
// The open CD audio device; 0 while none is open.
extern uint16_t deviceId;

// Returns the record to the no-disc state: fields to their reset values
// (author, category, location, the options and the window fields are kept),
// volume bar ranges to 1..25, the grid bar hidden, the disc's track table
// and program array freed, timer 2 killed if it ran. The caller sets
// discLoaded itself.
void ResetDiscState();
