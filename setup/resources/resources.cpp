// The installer's resources: its string table and the dialog STARTUP.
#include <windows.h>

#include <iterator>

#include "setup.h"

namespace {

// Supplies the texts and the one dialog that the installer's flow asks for by number or by name.
// RunInstaller names a text by its STR_ number and opens the dialog through STARTUP_TEMPLATE, and
// StartupDialog then works on the controls laid out here. Each row carries its own number, so gaps
// in the numbering do no harm. STR_INSTALLED is loaded into a 128-byte buffer, which limits its
// length.
const ResString strings[] = {
    {STR_CLASS_FAILED, "Error registering window class"},
    {STR_WINDOW_FAILED, "Window creation failed!"},
    {STR_NO_DIRECTORY, "Unable To Create Directory or Directories."},
    {STR_NO_FILES, "Don't know what files to copy."},
    {STR_NO_STARTUP_DIR, "Unable to establish startup directory."},
    {STR_CANNOT_COPY, "Unable to open file in setup disk."},
    {STR_INSTALLED, "Tamboro inslalled OK."},
    {STR_BAD_DIRECTORY, "The directory name cannot hold blanks or any of , ( ) [ ] \"."},
    {STR_NO_PROGMAN, "Tamboro was copied, but Program Manager did not answer: no group was made."},
    {STR_GROUP_REFUSED, "Tamboro was copied, but Program Manager could not make its group."},
    {STR_ALREADY_RUNNING, "Setup is already running."},
    {STR_BAD_FILE_NAME, "The setup disk lists a file that is not a plain file name."},
    {STR_DEST_IS_SOURCE, "The directory is the setup disk itself. Choose another one."},
    {STR_CANNOT_WRITE, "Unable to write %s. The destination may be full, read-only or in use."},
};

// Positions and sizes are in dialog units. The order of the rows is also the Tab order, and
// StartupDialog moves the first focus to the edit box itself. ES_UPPERCASE turns typed letters
// into capitals before the flow reads them.
const ResDialogItem startupItems[] = {
    {IDC_CONTINUE, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 105, 98, 42, 12, "Continue"},
    {103, "static", SS_LEFT, 9, 11, 193, 16,
     "Setup will install Tamboro into the following directory, which it will create on your hard disk."},
    {104, "static", SS_LEFT, 9, 31, 189, 16,
     "If you want to install Tamboro in a different directory and/or drive. Type the name of the directory."},
    {105, "static", SS_LEFT, 8, 52, 162, 8, "Click Continue to begin the installation."},
    {107, "static", SS_LEFT, 7, 73, 30, 8, "Copy to:"},
    {IDC_DESTDIR, "edit", WS_BORDER | WS_TABSTOP | ES_UPPERCASE, 38, 72, 165, 12, ""},
    {IDC_CANCEL_SETUP, "button", BS_PUSHBUTTON | WS_TABSTOP, 162, 97, 42, 12, "Cancel"},
    {-1, "static", SS_BLACKFRAME, 6, 5, 197, 60, ""},
    {-1, "static", SS_BLACKFRAME, 0, 92, 211, 1, ""},
    // 92 units wide, not 79: the platform's dialog font is wider than the
    // one these units were laid out for, and at 79 the text lost its last
    // letter. The row leaves room up to Continue (at 105).
    {IDC_CREATE_GROUP, "button", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 98, 92, 10, "Create Progman Group"},
};

// The position 0, 0 is only a start: StartupDialog centres the dialog on the screen at
// WM_INITDIALOG.
const ResDialog startupTemplate = {
    "Tamboro Directory", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
    0, 0, 212, 112, startupItems, std::size(startupItems)};

}  // namespace

RESOURCES(setup) {
    AddStringTable(strings, std::size(strings));
    // The same macro names the template here and in RunInstaller's DialogBox call, so both change
    // together.
    AddDialogResource(STARTUP_TEMPLATE, startupTemplate);
}
