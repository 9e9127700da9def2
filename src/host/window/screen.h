// The desktop window and what is drawn in it: the machine's picture, scaled
// to a 4:3 box in the middle of the window.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/window/screen_fit.h"
#include "platform/image.h"

namespace host::window {

class Screen {
 public:
  // Opens a resizable window; null, with `error` set, when it cannot.
  static std::unique_ptr<Screen> open(const std::string& title, std::string& error);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  SDL_Window* sdl_window() const { return window_; }
  // Where the picture stands, in window coordinates (those of mouse events).
  Box picture_box() const;
  bool has_mouse_focus() const { return SDL_GetMouseFocus() == window_; }
  // The display's refresh rate, 0 when it does not say.
  double refresh_hz() const;

  void show(const platform::Image& picture);
  void toggle_fullscreen();
  void set_title(const std::string& title);

 private:
  Screen() = default;
  bool fit_texture(int width, int height);
  bool upload(const platform::Image& picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  std::string title_;
};

}  // namespace host::window
