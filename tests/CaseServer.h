#pragma once

namespace TestSupport {

// Starting a test program loads some hundred and seventy shared libraries, which costs more
// than most cases take to run. ctest runs every case as a process of its own, so the
// program can instead stay loaded as a case server: tests/tools/case_run.c asks it for a
// case, and the server forks a child that runs the case with the asker's arguments,
// environment, folder and standard streams, as a fresh start of the program would.
//
// Called first thing in main. In the server (the only argument "--qv-case-server=NAME")
// it serves until idle and never returns; in a forked case it returns with argc and argv
// replaced by the asker's; otherwise it returns at once.
void serveCasesIfAsked(int& argc, char**& argv);

}  // namespace TestSupport
