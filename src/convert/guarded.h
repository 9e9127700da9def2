// A stand-in for the converter's face under the name this header had before
// the converter's rooms: two includers (the window's host and --render) are
// being reworked on another branch and include the face there.  Goes once
// they do.
#pragma once

#include "convert/convert.h"
