#include "host/scripted/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/pictures/aspect.h"
#include "host/pictures/output_file.h"
#include "host/pictures/png.h"
#include "host/scripted/render.h"
#include "host/process/thumbnail_budget.h"
#include "platform/machine/dos_names.h"

namespace host {

namespace {

namespace fs = std::filesystem;

struct Square {
  int left = 0;
  int top = 0;
  int side = 0;
};

bool lit(const platform::Image& image, int x, int y) {
  const platform::Rgb c = image.at(x, y);
  return c.r != 0 || c.g != 0 || c.b != 0;
}

// The square right of the read-out strip (where the program centres the
// model), narrowed to a square around the lit pixels in it, with a margin.
Square model_box(const platform::Image& picture) {
  const int strip = std::min(kReadOutStripPx, picture.width / 2);
  const int side = std::min(picture.width - strip, picture.height);
  const Square area{strip + (picture.width - strip - side) / 2, (picture.height - side) / 2, side};
  int x0 = area.left + side, y0 = area.top + side, x1 = -1, y1 = -1;
  for (int y = area.top; y < area.top + side; ++y) {
    for (int x = area.left; x < area.left + side; ++x) {
      if (!lit(picture, x, y)) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return area;
  const int drawn = std::max(x1 - x0, y1 - y0) + 1;
  const int box_side = std::min(side, drawn + drawn / 8 + 2);
  const int left = std::clamp((x0 + x1 + 1) / 2 - box_side / 2, area.left, area.left + side - box_side);
  const int top = std::clamp((y0 + y1 + 1) / 2 - box_side / 2, area.top, area.top + side - box_side);
  return {left, top, box_side};
}

// One thumbnail pixel from the source pixels [x0, x1) x [y0, y1).
platform::Rgb shrink_cell(const platform::Image& picture, int x0, int x1, int y0, int y1, double boost) {
  long sum[3] = {0, 0, 0};
  int lit_count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!lit(picture, x, y)) continue;
      const platform::Rgb c = picture.at(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      ++lit_count;
    }
  }
  if (lit_count == 0) return {};
  const double cover = static_cast<double>(lit_count) / ((x1 - x0) * (y1 - y0));
  const double bright = std::min(1.0, cover * boost) / lit_count;
  auto channel = [&](long total) { return static_cast<uint8_t>(std::lround(static_cast<double>(total) * bright)); };
  return {channel(sum[0]), channel(sum[1]), channel(sum[2])};
}

}  // namespace

platform::Image thumbnail_image(const platform::Image& picture, int size_px) {
  platform::Image thumbnail(size_px, size_px);
  if (picture.width <= 0 || picture.height <= 0) return thumbnail;
  const Square box = model_box(picture);
  // A line one pixel wide covers about 1/shrink of a cell.
  const double boost = std::max(1.0, static_cast<double>(box.side) / size_px / 1.5);
  auto edge = [&](int i) { return static_cast<int>(static_cast<long>(i) * box.side / size_px); };
  for (int y = 0; y < size_px; ++y) {
    const int y0 = box.top + edge(y), y1 = box.top + std::max(edge(y) + 1, edge(y + 1));
    for (int x = 0; x < size_px; ++x) {
      const int x0 = box.left + edge(x), x1 = box.left + std::max(edge(x) + 1, edge(x + 1));
      thumbnail.set(x, y, shrink_cell(picture, x0, x1, y0, y1, boost));
    }
  }
  return thumbnail;
}

namespace {

// The model where it lies: its own directory is the PC's disk, so that the
// files beside it that it names (a glTF's buffers, an OBJ's materials, a
// texture) are found there as --render finds them, and the program opens it
// by its DOS name on that disk, which fits the program's file field however
// long the file manager's name is, capitals in the extension included.
struct ModelOnDrive {
  std::string dir;  // empty: the current directory
  std::string name;
};

ModelOnDrive model_on_drive(const std::string& file, const platform::FileTranslator* translator) {
  const fs::path path(file);
  ModelOnDrive model{path.has_parent_path() ? path.parent_path().string() : "", path.filename().string()};
  const platform::DosDirectory drive = platform::DosDirectory::read(model.dir, translator);
  // A directory that cannot be listed leaves the name as it is, which the
  // program still opens when it is short enough.
  if (const platform::DosDirEntry* entry = drive.find_linux_name(model.name)) model.name = entry->dos_name;
  return model;
}

int write_thumbnail(const std::string& path, const platform::Image& thumbnail, std::ostream& errors) {
  PendingFile file;
  std::string error;
  if (!file.open(path, error) || !write_png(file.stream(), path, thumbnail, error) || !file.finish(error) ||
      !file.commit(error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int run_thumbnail(const HostOptions& options, const std::function<void(const std::vector<std::string>&)>& program,
                  std::ostream& errors) {
  const std::string& in = options.program_args.at(0);
  std::string refused;
  if (!enter_thumbnail_budget(in, refused)) {
    errors << "korvantise: " << in << ": cannot be shown (" << refused << ")\n";
    return 1;
  }
  const ModelOnDrive model = model_on_drive(in, options.machine.translator.get());
  HostOptions still = options;
  still.machine.drive_dir = model.dir;
  still.render = RenderOptions{};
  still.render.mode = RenderMode::ega;
  still.render.longitude_deg = kThumbnailLongitudeDeg;
  still.render.latitude_deg = kThumbnailLatitudeDeg;
  const std::vector<std::string> args{model.name};
  std::ostringstream printed;
  Picture picture;
  const int status = render_still(still, [&] { program(args); }, printed, printed, picture);
  if (status != 0 || picture.image.width == 0) {
    errors << "korvantise: " << in << ": cannot be shown\n";
    return 1;
  }
  const platform::Image four_by_three = scale_picture(picture.image, Aspect::four_by_three, 1);
  thumbnail_made();
  return write_thumbnail(options.program_args.at(1), thumbnail_image(four_by_three, options.thumbnail_px), errors);
}

}  // namespace host
