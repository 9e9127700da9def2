// PNG files of machine pictures.
#pragma once

#include <cstdio>
#include <string>

#include "platform/machine/image.h"

namespace host {

// Both return false (and leave a message in `error`) when the file cannot be
// written or read.  The file appears only once it is whole.
bool write_png(const std::string& path, const platform::Image& image, std::string& error);
// The PNG onto an open stream; `name` is for the message.
bool write_png(std::FILE* stream, const std::string& name, const platform::Image& image, std::string& error);
bool read_png(const std::string& path, platform::Image& image, std::string& error);

}  // namespace host
