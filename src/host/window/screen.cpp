#include "host/window/screen.h"

#include <algorithm>

namespace host::window {

namespace {

// Three quarters of the usable desktop height, at 4:3; 960 x 720 when the
// desktop does not say how large it is.
SDL_Rect initial_size() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 320 || usable.h < 240) {
    return {0, 0, 960, 720};
  }
  int height = std::min(usable.h * 3 / 4, usable.w * 3 / 4 * 3 / 4);
  return {0, 0, height * 4 / 3, height};
}

}  // namespace

std::unique_ptr<Screen> Screen::open(const std::string& title, std::string& error) {
  std::unique_ptr<Screen> screen(new Screen);
  SDL_Rect size = initial_size();
  screen->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                     size.h, SDL_WINDOW_RESIZABLE);
  if (!screen->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(screen->window_, 320, 240);
  screen->renderer_ = SDL_CreateRenderer(screen->window_, -1, 0);
  if (!screen->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  screen->title_ = title;
  return screen;
}

Screen::~Screen() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

Box Screen::picture_box() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return fit_four_by_three(width, height);
}

double Screen::refresh_hz() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
  return mode.refresh_rate;
}

bool Screen::fit_texture(int width, int height) {
  if (texture_ && width == texture_width_ && height == texture_height_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  texture_width_ = texture_ ? width : 0;
  texture_height_ = texture_ ? height : 0;
  return texture_ != nullptr;
}

// Four bytes a pixel, the layout both SDL's GPU and software renderers take
// without converting.
bool Screen::upload(const platform::Image& picture) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  const uint8_t* from = picture.rgb.data();
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < picture.width; ++x, from += 3) {
      row[x] = 0xFF000000u | uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
    }
  }
  SDL_UnlockTexture(texture_);
  return true;
}

void Screen::show(const platform::Image& picture) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  bool has_picture = picture.width > 0 && picture.height > 0 &&
                     picture.rgb.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
  if (has_picture && fit_texture(picture.width, picture.height) && upload(picture)) {
    // Drawn in the renderer's own pixels, which a high-density display makes
    // larger than the window's.
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    Box box = fit_four_by_three(output_width, output_height);
    SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

void Screen::toggle_fullscreen() {
  bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Screen::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace host::window
