/*
 * Records a session as a GIF and a script under one free picture name. start claims the name and
 * opens the pending GIF, frame adds pictures to it, and stop writes the script and then commits
 * the GIF. The calls must come in that order. A picture that fails to write is remembered and
 * reported by stop.
 */
#include "host/window/recording.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/pictures/aspect.h"
#include "host/window/shots.h"

namespace host::window {

namespace fs = std::filesystem;

bool Recording::start(const std::string& folder, std::string& error) {
  std::error_code made;
  // create_directories also succeeds when the folder already exists, so only a real failure stops
  // here.
  fs::create_directories(folder, made);
  if (made) {
    error = folder + ": " + made.message();
    return false;
  }
  std::optional<std::string> stem = free_stem(fs::absolute(folder, made).string());
  if (!stem) {
    error = "no free picture name in " + folder;
    return false;
  }
  stem_ = *stem;
  if (!gif_file_.open(stem_ + ".gif", error)) return false;
  gif_.open(gif_file_.stream(), stem_ + ".gif");
  return true;
}

// The picture F12 would save: at 4:3, without the text screen's pointer.
void Recording::frame(const platform::Machine& machine, int64_t at_ms) {
  // After the first failure, later pictures are dropped so that failure_ keeps the first error.
  if (!failure_.empty()) return;
  platform::Image picture = scale_picture(machine.scanout(platform::PointerCell::left_out), Aspect::four_by_three);
  std::string error;
  if (!gif_.show(std::move(picture), machine.scanout_colors(), at_ms, error)) failure_ = error;
}

std::optional<std::string> Recording::stop(const std::string& script, int64_t end_ms, std::string& error) {
  if (!failure_.empty()) {
    error = failure_;
    return std::nullopt;
  }
  // The script is written before the GIF is committed. If the script fails, stop returns before
  // the GIF is committed.
  if (!write_text_file(stem_ + ".txt", script, error)) return std::nullopt;
  if (!gif_.finish(end_ms, error) || !gif_file_.commit(error)) return std::nullopt;
  return stem_ + ".gif";
}

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
  PendingFile file;
  if (!file.open(path, error)) return false;
  // A failed write leaves the stream in error, which commit reports.
  std::fwrite(text.data(), 1, text.size(), file.stream());
  return file.commit(error);
}

}  // namespace host::window
