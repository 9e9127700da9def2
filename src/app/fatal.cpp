/*
 * Prints the message and ends the program with exit status 1.
 */
#include "app/fatal.h"

#include "platform/conio.h"
#include "platform/pc.h"

namespace korvantise {

void fatal(const char* message) {
  platform::std_puts(message);
  platform::dos_exit(1);
}

}  // namespace korvantise
