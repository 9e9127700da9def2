// Saving the machine's picture to a file, as `snap`, `--render` and the
// window's F12 do: at the mode's own pixels or scaled to 4:3 (aspect.h),
// enlarged by a whole factor, as a PNG, or as a one-frame GIF when the name
// ends in ".gif".  The file appears only once it is whole.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/pictures/aspect.h"
#include "platform/machine/image.h"
#include "platform/machine/machine.h"

namespace host {

// A picture at the mode's own resolution and every colour it may hold.
struct Picture {
  platform::Image image;
  std::vector<platform::Rgb> colors;
};

Picture machine_picture(const platform::Machine& machine);

// True when `path` names a GIF (ends in ".gif", in any case).
bool is_gif_name(const std::string& path);
// The kinds of file a picture is written as, by the name's end (any case),
// and the list of them for messages.
bool is_picture_name(const std::string& path);
inline constexpr char kPictureKinds[] = ".png and .gif";

// Writes what the machine shows now.  False, with "PATH: reason" in
// `error`, when the file cannot be written; an existing file is then left
// as it was.
bool write_picture(const std::string& path, const platform::Machine& machine, Aspect aspect, int scale,
                   std::string& error);
bool write_picture(const std::string& path, const Picture& native, Aspect aspect, int scale, std::string& error);
// A picture already at its final size onto an open stream, as a GIF when
// `path` names one and a PNG otherwise.
bool write_picture_to(std::FILE* stream, const std::string& path, const platform::Image& picture,
                      const std::vector<platform::Rgb>& colors, std::string& error);

}  // namespace host
