// Dynamic data exchange: the messages two programs exchange in a
// conversation, and the records that travel in global memory blocks.
//
// Parameters are packed as the 16-bit interface packs them: wParam is
// always the sender's window; lParam holds two 16-bit values.
//   WM_DDE_INITIATE   lParam MAKELONG(application atom, topic atom); sent to
//                     every top-level window with HWND_BROADCAST. A server
//                     answers by sending WM_DDE_ACK with atoms of its own,
//                     which the client deletes.
//   WM_DDE_EXECUTE    lParam MAKELONG(0, block of command text)
//   WM_DDE_ACK        to an execute: lParam MAKELONG(status word, the block)
//   WM_DDE_DATA       lParam MAKELONG(block holding a DDEDATA, item atom)
//   WM_DDE_TERMINATE  lParam 0; answered with WM_DDE_TERMINATE
#pragma once

#include <windows.h>

#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE (WM_DDE_FIRST)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

// Bits of the status word of WM_DDE_ACK.
#define DDE_FACK 0x8000   // positive acknowledgement
#define DDE_FBUSY 0x4000  // the server was busy
#define DDE_FAPPSTATUS 0x00FF

// The status word of a WM_DDE_ACK.
struct DDEACK {
    unsigned short bAppReturnCode : 8, reserved : 6, fBusy : 1, fAck : 1;
};

// The head of a WM_DDE_DATA block: its status word, the clipboard format,
// then the data.
struct DDEDATA {
    unsigned short unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
    short cfFormat;
    BYTE Value[1];
};
