// PNG files of machine pictures.
#pragma once

#include <string>

#include "platform/image.h"

namespace host {

// Both return false (and leave a message in `error`) when the file cannot be
// written or read.
bool write_png(const std::string& path, const platform::Image& image, std::string& error);
bool read_png(const std::string& path, platform::Image& image, std::string& error);

}  // namespace host
