/*
 * Holds the program-wide state; a reset assigns a fresh object, releasing the old line table.
 */
#include "app/state.hpp"

namespace selfdoc {

ProgramState State;

void ResetProgramState() { State = ProgramState{}; }

}  // namespace selfdoc
