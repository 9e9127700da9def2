/*
 * Tests `GifAnimation`, which writes native pictures through a `ScaleMap` into a GIF file, along
 * with its helpers `changed_rect` and `ColorIndex`. Each written file is read back with giflib,
 * and every stored frame is painted over those before it, as a viewer does. The result is compared
 * with `scale_picture` or `scale_into` applied to the same natives. The stored rectangles are
 * checked too: the first frame covers the whole canvas, and later ones bound only what changed.
 * Calls run `open`, then `add` for each picture, then `close`.
 */
#include "host/pictures/gif_animation.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "host/pictures/framing.h"

namespace {

const std::vector<platform::Rgb> kPalette = {{0, 0, 0}, {0x55, 0xFF, 0x55}, {0xAA, 0x00, 0xAA}, {0xFF, 0xFF, 0xFF}};

// A mostly black picture with a sprinkle of the palette's colours.
platform::Image sprinkled(int width, int height, unsigned seed) {
  platform::Image image(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // About one pixel in four is drawn from the palette, which may pick black again. The seeded
      // `mt19937` gives the same picture for a seed on every run.
      if (random() % 4 == 0) image.set(x, y, kPalette[random() % kPalette.size()]);
    }
  }
  return image;
}

TEST(gif_animation, the_changed_rect_bounds_every_changed_pixel) {
  const platform::Image before = sprinkled(40, 30, 1);
  struct Case {
    std::vector<std::pair<int, int>> changed;
    host::PixelRect rect;
  };
  // A rect is left, top, width, height. For example, changes at (3,5) and (10,2) span x 3..10 and
  // y 2..5, giving 8 by 4. No change gives an all-zero rect.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{{39, 29}}, {39, 29, 1, 1}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{3, 5}, {10, 2}}, {3, 2, 8, 4}},
      {{{20, 7}, {5, 9}, {30, 8}}, {5, 7, 26, 3}},
  };
  for (const Case& c : cases) {
    platform::Image after = before;
    for (auto [x, y] : c.changed) {
      const platform::Rgb was = after.at(x, y);
      // Only blue is altered, so the rect must catch a pixel that differs in its last byte alone.
      after.set(x, y, {was.r, was.g, static_cast<uint8_t>(was.b ^ 1)});  // the last byte of the pixel only
    }
    EXPECT_EQ(host::changed_rect(before, after), c.rect) << c.changed.size() << " changed";
  }
}

// Black is not the first colour here, and blue is not in the palette.
TEST(gif_animation, colours_index_by_palette_position_and_strangers_take_the_first) {
  host::ColorIndex index({{0xFF, 0xFF, 0xFF}, {0, 0, 0}, {0xFF, 0, 0}});
  // The seven pixels are black, white, black, red, blue, red, black. Blue is not in the palette
  // and gets index 0, which is white's position.
  const std::vector<uint8_t> rgb = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  std::vector<uint8_t> indices(rgb.size() / 3);
  index.index_row(rgb.data(), static_cast<int>(indices.size()), indices.data());
  EXPECT_EQ(indices, (std::vector<uint8_t>{1, 0, 1, 2, 0, 2, 1}));
}

// giflib's read callback takes its `FILE` from `UserData` and returns the byte count `fread`
// managed.
int read_from_file(GifFileType* gif, GifByteType* bytes, int length) {
  return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

struct Decoded {
  std::vector<platform::Image> frames;  // as a viewer shows them
  std::vector<host::PixelRect> rects;   // as stored
};

// Each stored frame drawn over the ones before it.
Decoded decode(std::FILE* file) {
  Decoded decoded;
  // Writing left the position at the end, so the file is rewound before decoding.
  std::rewind(file);
  int error = 0;
  GifFileType* gif = DGifOpen(file, read_from_file, &error);
  // `DGifSlurp` loads every frame into `SavedImages`. On failure the test is marked failed and
  // gets an empty result, so the frame-count assertions stop it.
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "the GIF does not decode";
    if (gif) DGifCloseFile(gif, &error);
    return decoded;
  }
  platform::Image shown(gif->SWidth, gif->SHeight);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const GifImageDesc& at = gif->SavedImages[k].ImageDesc;
    decoded.rects.push_back({at.Left, at.Top, at.Width, at.Height});
    // A frame reaching past the logical screen ends decoding rather than writing outside `shown`.
    // The missing frames then fail the count check.
    if (at.Left + at.Width > shown.width || at.Top + at.Height > shown.height) break;
    for (int i = 0; i < at.Width * at.Height; ++i) {
      // `RasterBits` is row-major within the frame's rect, so index i lands at column i % Width,
      // row i / Width. Only the global colour map is read.
      const GifColorType c = gif->SColorMap->Colors[gif->SavedImages[k].RasterBits[i]];
      shown.set(at.Left + i % at.Width, at.Top + i / at.Width, {c.Red, c.Green, c.Blue});
    }
    // A copy is taken after each stored frame, so every entry is the whole picture as shown at
    // that point.
    decoded.frames.push_back(shown);
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// Whatever changes between frames, and whatever the scaling, every frame a
// viewer shows is the whole scaled picture; after the first, only what
// changed is stored.
TEST(gif_animation, every_shown_frame_is_the_whole_scaled_picture) {
  struct Case {
    host::Aspect aspect;
    int scale;
  };
  for (const Case c : {Case{host::Aspect::native, 1}, Case{host::Aspect::native, 2}, Case{host::Aspect::four_by_three, 1},
                       Case{host::Aspect::four_by_three, 3}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.aspect)) + " x" + std::to_string(c.scale));
    // The five natives are a random picture, the bottom-right pixel changed, an identical copy,
    // two pixels near the top-left changed, and a wholly new picture.
    std::vector<platform::Image> natives = {sprinkled(32, 20, 2)};
    natives.push_back(natives.back());
    natives.back().set(31, 19, kPalette[2]);
    // An unchanged picture must still yield a stored frame, which is checked below as a 1x1 rect
    // at the origin.
    natives.push_back(natives.back());  // unchanged
    natives.push_back(natives.back());
    natives.back().set(0, 3, kPalette[1]);
    natives.back().set(7, 0, kPalette[3]);
    natives.push_back(sprinkled(32, 20, 3));

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    const host::ScaleMap map(32, 20, c.aspect, c.scale);
    host::GifAnimation gif;
    std::string error;
    ASSERT_TRUE(gif.open(file.get(), "t.gif", map, 32, 20, kPalette, true, 5, error)) << error;
    for (const platform::Image& native : natives) ASSERT_TRUE(gif.add(native, error)) << error;
    ASSERT_TRUE(gif.close(error)) << error;
    std::fflush(file.get());

    const Decoded decoded = decode(file.get());
    ASSERT_EQ(decoded.frames.size(), natives.size());
    for (size_t k = 0; k < natives.size(); ++k) {
      EXPECT_EQ(decoded.frames[k].rgb, host::scale_picture(natives[k], c.aspect, c.scale).rgb) << "frame " << k;
    }
    const host::PictureSize size = map.size();
    EXPECT_EQ(decoded.rects[0], (host::PixelRect{0, 0, size.width, size.height}));
    // Native pixel (31,19) is the bottom-right corner, so its scaled rect must end at the
    // picture's right and bottom edges. It must also be far narrower than the picture.
    EXPECT_EQ(decoded.rects[1].left + decoded.rects[1].width, size.width);
    EXPECT_EQ(decoded.rects[1].top + decoded.rects[1].height, size.height);
    EXPECT_LT(decoded.rects[1].width, size.width / 8);
    EXPECT_EQ(decoded.rects[2], (host::PixelRect{0, 0, 1, 1}));
    // The changes at (0,3) and (7,0) put the rect's corner at the scaled origin.
    EXPECT_EQ(decoded.rects[3].left, 0);
    EXPECT_EQ(decoded.rects[3].top, 0);
  }
}

// A cut picture, and one on a black canvas: the viewer shows the framed
// picture in every frame, and a change outside the cut stores one pixel.
TEST(gif_animation, framed_pictures_show_whole_in_every_frame) {
  // The three framings are a 4:3 cut at scale 2, the whole picture fitted into 90x50, and a cut
  // fitted into 40x70.
  const host::Framing framings[] = {
      {.aspect = host::Aspect::four_by_three, .scale = 2, .box = host::Box{{5, 20}, {4, 15}}},
      {.aspect = host::Aspect::native, .size = host::PictureSize{90, 50}},
      {.aspect = host::Aspect::native, .size = host::PictureSize{40, 70}, .box = host::Box{{0, 16}, {10, 20}}},
  };
  for (const host::Framing& framing : framings) {
    SCOPED_TRACE(framing.size ? framing.size->width : 0);
    std::vector<platform::Image> natives = {sprinkled(32, 20, 4)};
    natives.push_back(natives.back());
    // Column 31 lies beyond both boxes' columns, and row 0 lies above both boxes' rows, so the
    // change is invisible wherever a box is set.
    natives.back().set(31, 0, kPalette[2]);  // outside every box
    natives.push_back(natives.back());
    natives.back().set(6, 12, kPalette[3]);
    natives.back().set(10, 14, kPalette[1]);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    const host::ScaleMap map = host::frame_map(32, 20, framing);
    host::GifAnimation gif;
    std::string error;
    ASSERT_TRUE(gif.open(file.get(), "t.gif", map, 32, 20, kPalette, true, 5, error)) << error;
    for (const platform::Image& native : natives) ASSERT_TRUE(gif.add(native, error)) << error;
    ASSERT_TRUE(gif.close(error)) << error;
    std::fflush(file.get());

    const Decoded decoded = decode(file.get());
    ASSERT_EQ(decoded.frames.size(), natives.size());
    for (size_t k = 0; k < natives.size(); ++k) {
      platform::Image expected;
      host::scale_into(natives[k], map, expected);
      EXPECT_EQ(decoded.frames[k].rgb, expected.rgb) << "frame " << k;
    }
    // The first frame spans the whole canvas, which includes any black surround when a size is
    // given.
    EXPECT_EQ(decoded.rects[0], (host::PixelRect{0, 0, map.canvas().width, map.canvas().height}));
    if (framing.box) {
      // A change that leaves the framed picture alone is still stored, as a single pixel.
      EXPECT_EQ(decoded.rects[1].width * decoded.rects[1].height, 1);
    }
  }
}

TEST(gif_animation, a_picture_of_another_size_is_refused) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_TRUE(file);
  host::GifAnimation gif;
  std::string error;
  ASSERT_TRUE(gif.open(file.get(), "t.gif", host::ScaleMap(32, 20, host::Aspect::native, 1), 32, 20, kPalette, true,
                       5, error));
  // Its height is 21, but `open` was told 32x20.
  EXPECT_FALSE(gif.add(platform::Image(32, 21), error));
  EXPECT_EQ(error, "t.gif: a frame of another size");
}

}  // namespace
