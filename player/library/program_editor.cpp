#include "library/program_editor.h"

int RunProgramDialog() {
    // The dialog is not built yet: it changes nothing.
    return 0;
}
