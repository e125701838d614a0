// The program's own code and constants held in memory of its own, apart from its file.
#pragma once

namespace selfdoc {

// Moves every page that the system maps from the program's file (its code, its constants, its
// data as loaded) into memory that no file backs, so that the file cut short or written over
// while the program runs cannot take them away. A system that runs the program itself keeps its
// file from being written while it runs, and there nothing is moved (the copy would cost the
// start a tenth of a millisecond); an emulator (qemu-user) or a program loader that maps it does
// not, and a page of code gone would leave the emulator retrying its translation for ever. A
// segment that cannot be moved stays as it is.
void HoldProgramImageInMemory();

}  // namespace selfdoc
