/*
 * Ends the program on an unrecoverable error, through the DOS layer.
 */
#include "core/fatal.h"

#include "platform/dos/conio.h"
#include "platform/dos/pc.h"

namespace korvantise {

void fatal(const char* message) {
  platform::std_puts(message);
  platform::dos_exit(1);
}

}  // namespace korvantise
