// Built with the program's include path by a test that expects the build to
// fail: the program may call the DOS services but not touch a device.
#include "platform/dos/pc.h"
#include "platform/machine/machine.h"

int reaches_machine() { return platform::kDataSegment; }
