// The desktop window and what is drawn in it: the machine's picture, scaled
// on the CPU into the window's own pixels (integer or sharp fit, at 4:3) and
// handed to the display a changed row span at a time.  Without a GPU this
// is the cheapest path: the display server copies only what changed.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/live/screen_fit.h"
#include "host/window/frame_times.h"
#include "host/window/scaler.h"
#include "platform/machine/image.h"
#include "platform/shared/video_modes.h"

namespace host::window {

struct WindowSetup {
  std::optional<WindowSize> size;  // unset: three quarters of the desktop
  bool fullscreen = false;
  Scaling scaling = Scaling::automatic;
};

class Screen {
 public:
  // Opens a resizable window; null, with `error` set, when it cannot.
  static std::unique_ptr<Screen> open(const std::string& title, const WindowSetup& setup, std::string& error);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  SDL_Window* sdl_window() const { return window_; }
  // Where the picture stands, in window coordinates (those of mouse events).
  Box picture_box() const;
  bool has_mouse_focus() const { return SDL_GetMouseFocus() == window_; }
  // The display's refresh rate, 0 when it does not say.
  double refresh_hz() const;

  void show(const platform::Image& picture, FrameTimes& times);
  // The window was exposed or resized: the next show draws everything.
  void invalidate() { repaint_all_ = true; }
  // A window smaller than the picture's minimum (no window manager holds
  // it back) grows to it.
  void keep_minimum_size();
  void toggle_fullscreen();
  bool fullscreen() const { return fullscreen_; }
  void set_title(const std::string& title);

 private:
  Screen() = default;
  void follow_picture_size(const platform::Image& picture);
  std::vector<RowSpan> draw_picture(const platform::Image& picture, SDL_Surface* surface, const Box& box);
  void push(const Box& box, const std::vector<RowSpan>& spans);
  void set_fullscreen_by_hand(bool on);

  SDL_Window* window_ = nullptr;
  Scaling scaling_ = Scaling::automatic;
  PictureScaler scaler_;
  std::vector<uint32_t> staging_;  // for surfaces whose pixels are not 0x00RRGGBB
  SDL_Surface* last_surface_ = nullptr;
  Box last_box_{};
  // The boot mode's picture until the machine shows another.
  int native_width_ = platform::known_mode(platform::kBootMode).width;
  int native_height_ = platform::known_mode(platform::kBootMode).height;
  bool repaint_all_ = true;
  bool fullscreen_ = false;
  bool fullscreen_by_hand_ = false;
  SDL_Rect windowed_{};  // where the window was before a fullscreen by hand
  std::string title_;
};

}  // namespace host::window
