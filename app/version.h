// Shared with the Windows resource script, so plain macros only.
#pragma once

#define TALVANE_TITLE "Talvane"
#define TALVANE_VERSION "5.01"
#define TALVANE_FILE_VERSION "5.00.0001"
#define TALVANE_FILE_VERSION_NUMBERS 5, 0, 0, 1
