#pragma once
// The program's main routine after the command line: the application object, the start-up
// form, the modal main window and the shutdown.
#include "windows/startup.h"

namespace orv {

// Application title, name and icon.
void init_application();

// Runs the program; the exit code (non-zero when start-up failed).
int run_program(int& argc, char** argv, StartupOptions options);

}  // namespace orv
