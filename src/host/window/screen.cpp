/*
 * Owns the SDL window and draws the machine's picture into the window's surface on each present.
 * show plans the picture's box, PictureScaler writes the changed rows into the surface, and push
 * hands only those rows to the display. repaint_all_ is shared state: it is set when the surface,
 * box, picture size or fullscreen state changes, it makes the next show clear, redraw and update
 * the whole window, and push clears it. The window's minimum size follows the picture's native
 * size. Fullscreen goes through SDL, or, without a window manager, the window is moved over the
 * display.
 */
#include "host/window/screen.h"

#include <algorithm>
#include <cstring>

#include "host/window/window_icon.h"
#include "host/window/window_manager.h"

namespace host::window {

namespace {

// Three quarters of the usable desktop height, at 4:3; 960 x 720 when the
// desktop does not say how large it is.
SDL_Rect initial_size() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 320 || usable.h < 240) {
    return {0, 0, 960, 720};
  }
  // Takes the smaller of three quarters of the desktop height and the 4:3 height of three quarters
  // of its width. A 1920 x 1040 desktop gives min(780, 1080) = 780, so the window is 1040 x 780.
  int height = std::min(usable.h * 3 / 4, usable.w * 3 / 4 * 3 / 4);
  return {0, 0, height * 4 / 3, height};
}

bool same_box(const Box& a, const Box& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool inside(const Box& box, int width, int height) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}

}  // namespace

std::unique_ptr<Screen> Screen::open(const std::string& title, const WindowSetup& setup, std::string& error) {
  // X11's own shared-memory images: SDL would otherwise go through OpenGL,
  // which without a GPU costs a whole-window copy more on every present.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Built with new rather than make_unique because the constructor is private.
  std::unique_ptr<Screen> screen(new Screen);
  SDL_Rect size = initial_size();
  if (setup.size) size = {0, 0, setup.size->width, setup.size->height};
  screen->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                     size.h, SDL_WINDOW_RESIZABLE);
  if (!screen->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  set_window_icon(screen->window_);
  screen->title_ = title;
  screen->scaling_ = setup.scaling;
  // Called before fullscreen is set, since keep_minimum_size does nothing once fullscreen_ is on.
  screen->keep_minimum_size();
  if (setup.fullscreen) screen->toggle_fullscreen();
  return screen;
}

Screen::~Screen() {
  if (window_) SDL_DestroyWindow(window_);
}

Box Screen::picture_box() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  Box box = plan_picture(native_width_, native_height_, width, height, scaling_);
  // Uses the same fallback as show, so mouse coordinates map onto the box the picture was drawn
  // in.
  return inside(box, width, height) ? box : live::fit_four_by_three(width, height);
}

double Screen::refresh_hz() const {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
  return mode.refresh_rate;
}

void Screen::follow_picture_size(const platform::Image& picture) {
  if (picture.width == native_width_ && picture.height == native_height_) return;
  native_width_ = picture.width;
  native_height_ = picture.height;
  // A new size changes the scaler's tables and the box, so the whole window is drawn again.
  repaint_all_ = true;
  keep_minimum_size();
}

void Screen::show(const platform::Image& picture, FrameTimes& times) {
  bool has_picture = picture.width > 0 && picture.height > 0 &&
                     picture.rgb.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
  if (!has_picture) return;
  follow_picture_size(picture);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // The scaler writes 32-bit pixels, so surfaces of any other depth are not drawn.
  if (!surface || surface->format->BytesPerPixel != 4) return;
  Box box = plan_picture(native_width_, native_height_, surface->w, surface->h, scaling_);
  if (!inside(box, surface->w, surface->h)) box = live::fit_four_by_three(surface->w, surface->h);
  // A new surface or box would leave stale pixels outside the picture, so everything is cleared
  // and redrawn.
  if (surface != last_surface_ || !same_box(box, last_box_)) repaint_all_ = true;
  last_surface_ = surface;
  last_box_ = box;
  // If the lock fails, nothing is drawn and repaint_all_ stays set, so the next show redraws
  // everything.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (repaint_all_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  std::vector<RowSpan> spans;
  if (box.width > 0 && box.height > 0) spans = draw_picture(picture, surface, box);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The "scale" step covers scaling and any conversion; the "upload" step that follows covers
  // push.
  times.step("scale");
  push(box, spans);
  times.step("upload");
}

// Straight into the window's pixels when they are 0x00RRGGBB, as on X11's
// usual 24-bit visuals; through a staging buffer and a conversion otherwise.
std::vector<RowSpan> Screen::draw_picture(const platform::Image& picture, SDL_Surface* surface, const Box& box) {
  auto* rows = static_cast<uint8_t*>(surface->pixels);
  // The pitch is in bytes. origin is the box's top-left pixel within the surface.
  auto* origin = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(box.y) * surface->pitch) + box.x;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    // Passing repaint_all_ as `everything` makes the scaler rewrite every row after the surface
    // was cleared.
    return scaler_.scale(picture, box.width, box.height, origin, surface->pitch / 4, repaint_all_);
  }
  staging_.resize(static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
  std::vector<RowSpan> spans = scaler_.scale(picture, box.width, box.height, staging_.data(), box.width, repaint_all_);
  // Only the rows the scaler wrote are converted. Rows it skipped were converted by an earlier
  // call, and staging_ keeps them between calls.
  for (const RowSpan& span : spans) {
    SDL_ConvertPixels(box.width, span.last - span.first, SDL_PIXELFORMAT_RGB888,
                      &staging_[static_cast<size_t>(span.first) * static_cast<size_t>(box.width)], box.width * 4,
                      surface->format->format, origin + static_cast<ptrdiff_t>(span.first) * (surface->pitch / 4),
                      surface->pitch);
  }
  return spans;
}

void Screen::push(const Box& box, const std::vector<RowSpan>& spans) {
  if (repaint_all_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!spans.empty()) {
    std::vector<SDL_Rect> rects;
    rects.reserve(spans.size());
    RowSpan columns = scaler_.changed_columns();
    for (const RowSpan& span : spans) {
      // Each rect covers the written rows but only the changed columns, which come from the same
      // scale call, so the display copies less.
      rects.push_back({box.x + columns.first, box.y + span.first, columns.last - columns.first, span.last - span.first});
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  repaint_all_ = false;
}

void Screen::keep_minimum_size() {
  if (fullscreen_) return;
  // For 640 x 200, minimum_area gives a width of max(640, 267) = 640 and a height of max(200, 480)
  // = 480, so the window stays at least 640 x 480.
  Box least = minimum_area(native_width_, native_height_);
  SDL_SetWindowMinimumSize(window_, least.width, least.height);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width < least.width || height < least.height) {
    SDL_SetWindowSize(window_, std::max(width, least.width), std::max(height, least.height));
  }
}

void Screen::toggle_fullscreen() {
  bool on = !fullscreen_;
  // The method is chosen only when turning on, so turning off undoes whichever method was used.
  if (on) fullscreen_by_hand_ = !has_window_manager(window_);
  if (fullscreen_by_hand_) {
    set_fullscreen_by_hand(on);
  } else {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  fullscreen_ = on;
  // The surface changes size, so the next show redraws it whole.
  repaint_all_ = true;
}

// Without a window manager nothing would answer a fullscreen request; the
// window itself is moved over the whole display and back.
void Screen::set_fullscreen_by_hand(bool on) {
  if (!on) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    return;
  }
  // The windowed place is saved first, so it can be restored on the way back.
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_Rect display{};
  int index = SDL_GetWindowDisplayIndex(window_);
  // A negative display index falls back to display 0. If its bounds are unknown, the window stays
  // where it was.
  if (SDL_GetDisplayBounds(std::max(index, 0), &display) != 0) return;
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
}

void Screen::set_title(const std::string& title) {
  // Repeated calls with the same title cost only a comparison, with no SDL call.
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

}  // namespace host::window
