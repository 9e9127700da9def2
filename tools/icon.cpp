// Makes the application's icons from the icon model, at the view a file
// manager's thumbnail shows (longitude 35, latitude 25, perspective, EGA):
//   icon svg MODEL OUT.svg        the model's lines as the viewer projects
//                                 them, in its EGA colours, on nothing: the
//                                 scalable icon
//   icon png THUMBNAIL.png OUT.png  a thumbnail korvantise drew, its black
//                                 background made transparent
// Either writes OUT whole or not at all, and ends with status 1 and a
// message when it cannot.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/pictures/png.h"
#include "host/scripted/thumbnail.h"

namespace {

// The EGA adapter's projection, as the viewer's display profile states it.
constexpr double kViewWidth = 480.0;
constexpr double kPerspectiveDistance = 3.0 * kViewWidth;
constexpr double kAspect = 5.0 / 7.0;            // the mode's rows against its columns
constexpr double kFourByThree = 480.0 / 350.0;   // the picture brought to 4:3
constexpr int kEgaColors = 16;
constexpr std::array<const char*, kEgaColors> kEgaRgb = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

using Point = std::array<double, 2>;

struct Model {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::pair<int, int>> strokes;  // vertex (1-based), colour
};

struct Line {
  Point from{};
  Point to{};
  int color = 0;
};

std::optional<Model> read_model(const std::string& path) {
  std::ifstream in(path);
  Model model;
  long count = 0;
  if (!(in >> count) || count < 1) return std::nullopt;
  model.vertices.resize(static_cast<size_t>(count));
  for (auto& v : model.vertices)
    if (!(in >> v[0] >> v[1] >> v[2])) return std::nullopt;
  if (!(in >> count) || count < 0) return std::nullopt;
  model.strokes.resize(static_cast<size_t>(count));
  for (auto& [vertex, color] : model.strokes)
    if (!(in >> vertex >> color) || vertex < 1 || vertex > static_cast<int>(model.vertices.size())) return std::nullopt;
  return model;
}

// Each vertex on the screen, centred and scaled as the viewer does it.
std::vector<Point> project(const Model& model) {
  std::array<double, 3> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
  for (const auto& v : model.vertices)
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], v[axis]);
      high[axis] = std::max(high[axis], v[axis]);
    }
  double r2 = 0;
  for (int axis = 0; axis < 3; ++axis) r2 += std::pow((high[axis] - low[axis]) / 2, 2);
  const double d = kPerspectiveDistance;
  const double scale = r2 > 0 ? 0.99 / std::sqrt(r2 * (1.0 / (d * d) + 4.0 / (kViewWidth * kViewWidth))) : 1.0;
  const double lon = host::kThumbnailLongitudeDeg * std::numbers::pi / 180;
  const double lat = host::kThumbnailLatitudeDeg * std::numbers::pi / 180;
  const double m[9] = {std::cos(lon), -std::sin(lon), 0,
                       std::cos(lat) * std::sin(lon), std::cos(lat) * std::cos(lon), std::sin(lat),
                       -std::sin(lat) * std::sin(lon), -std::sin(lat) * std::cos(lon), std::cos(lat)};
  std::vector<Point> points;
  for (const auto& v : model.vertices) {
    double p[3];
    for (int axis = 0; axis < 3; ++axis) p[axis] = (v[axis] - (low[axis] + high[axis]) / 2) * scale;
    const double depth = 1.0 - (m[3] * p[0] + m[4] * p[1] + m[5] * p[2]) / d;
    const double x = (m[0] * p[0] + m[1] * p[1]) / depth;
    const double y = -(m[6] * p[0] + m[7] * p[1] + m[8] * p[2]) / depth * kAspect * kFourByThree;
    points.push_back({x, y});
  }
  return points;
}

// The pen path's drawn strokes; colour 0, and 16 on EGA, only move the pen.
std::vector<Line> lines_of(const Model& model, const std::vector<Point>& points) {
  std::vector<Line> lines;
  int previous = model.strokes.empty() ? 1 : model.strokes.front().first;
  for (const auto& [vertex, color] : model.strokes) {
    if (color > 0 && color < kEgaColors)
      lines.push_back({points[static_cast<size_t>(previous - 1)], points[static_cast<size_t>(vertex - 1)], color});
    previous = vertex;
  }
  return lines;
}

std::string svg_of(const std::vector<Line>& lines) {
  double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
  for (const Line& line : lines)
    for (const Point& p : {line.from, line.to}) {
      left = std::min(left, p[0]), right = std::max(right, p[0]);
      top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
    }
  // A square around the lines, as the thumbnail cuts it, with room for the
  // strokes' width.
  const double side = std::max(right - left, bottom - top) * 1.08 + 1;
  const double x0 = (left + right - side) / 2, y0 = (top + bottom - side) / 2;
  std::ostringstream svg;
  svg.precision(5);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"" << x0 << ' ' << y0
      << ' ' << side << ' ' << side << "\">\n"
      << "<g fill=\"none\" stroke-width=\"" << side / 64 << "\" stroke-linecap=\"round\">\n";
  for (const Line& line : lines)
    svg << "<line x1=\"" << line.from[0] << "\" y1=\"" << line.from[1] << "\" x2=\"" << line.to[0] << "\" y2=\""
        << line.to[1] << "\" stroke=\"" << kEgaRgb[static_cast<size_t>(line.color)] << "\"/>\n";
  svg << "</g>\n</svg>\n";
  return svg.str();
}

bool write_whole(const std::string& path, const std::string& text) {
  const std::string partial = path + ".part";
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary);
    out << text << std::flush;
    written = static_cast<bool>(out);
  }
  if (written && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

int make_svg(const std::string& model_path, const std::string& out) {
  std::optional<Model> model = read_model(model_path);
  if (!model) {
    std::cerr << "icon: " << model_path << " is not a model file\n";
    return 1;
  }
  if (!write_whole(out, svg_of(lines_of(*model, project(*model))))) {
    std::cerr << "icon: " << out << " cannot be written\n";
    return 1;
  }
  return 0;
}

// The thumbnail on black, with its black taken away: each pixel's brightest
// channel is how much of it there is, so the lines keep their colours and
// their shrunk edges fade to nothing rather than to black.
int make_png(const std::string& thumbnail_path, const std::string& out) {
  platform::Image picture;
  std::string error;
  if (!host::read_png(thumbnail_path, picture, error)) {
    std::cerr << "icon: " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    const int alpha = std::max({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
    for (size_t c = 0; c < 3; ++c)
      rgba.push_back(static_cast<uint8_t>(alpha == 0 ? 0 : (picture.rgb[i + c] * 255 + alpha / 2) / alpha));
    rgba.push_back(static_cast<uint8_t>(alpha));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGBA;
  const std::string partial = out + ".part";
  if (!png_image_write_to_file(&image, partial.c_str(), 0, rgba.data(), 0, nullptr) ||
      std::rename(partial.c_str(), out.c_str()) != 0) {
    std::remove(partial.c_str());
    std::cerr << "icon: " << out << " cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "svg") return make_svg(args[1], args[2]);
  if (args.size() == 3 && args[0] == "png") return make_png(args[1], args[2]);
  std::cerr << "usage: icon svg MODEL OUT.svg | icon png THUMBNAIL.png OUT.png\n";
  return 2;
}
