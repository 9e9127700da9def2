/*
 * Defines the one shared ProgramState; reset assigns a fresh default record.
 */
#include "core/state.h"

namespace korvantise {

ProgramState program;

void reset_program_state() { program = ProgramState{}; }

}  // namespace korvantise
