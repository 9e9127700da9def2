// The frames of a GIF as a viewer shows them: each drawn over the ones before
// it, in its own colours, with its delay.  For the tests of the GIF writers
// and of what they write; header-only, as only binaries that link giflib
// include it.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/image.h"

namespace testing_support {

struct ShownFrame {
  platform::Image picture;
  int delay_cs = 0;
};

// Reads and closes `gif` (nothing when it did not open).
inline std::vector<ShownFrame> shown_frames(GifFileType* gif) {
  std::vector<ShownFrame> shown;
  int error = 0;
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "the GIF does not decode";
    if (gif) DGifCloseFile(gif, &error);
    return shown;
  }
  platform::Image picture(gif->SWidth, gif->SHeight);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    const GifImageDesc& at = image.ImageDesc;
    const ColorMapObject* map = at.ColorMap ? at.ColorMap : gif->SColorMap;
    for (int i = 0; i < at.Width * at.Height; ++i) {
      const GifColorType c = map->Colors[image.RasterBits[i]];
      picture.set(at.Left + i % at.Width, at.Top + i / at.Width, {c.Red, c.Green, c.Blue});
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, k, &control);
    shown.push_back({picture, control.DelayTime});
  }
  DGifCloseFile(gif, &error);
  return shown;
}

inline std::vector<ShownFrame> shown_frames(const std::string& path) {
  int error = 0;
  return shown_frames(DGifOpenFileName(path.c_str(), &error));
}

inline int read_gif_from_file(GifFileType* gif, GifByteType* bytes, int length) {
  return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

// The GIF written so far into `file`, from its start.
inline std::vector<ShownFrame> shown_frames(std::FILE* file) {
  std::rewind(file);
  int error = 0;
  return shown_frames(DGifOpen(file, read_gif_from_file, &error));
}

}  // namespace testing_support
