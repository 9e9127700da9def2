// The korvantise web page's program: builds the emulated PC with the DOS
// drive in the browser's in-memory file system, takes the canvas's mouse and
// key events through Emscripten's html5 API, and runs the program on it.
// The functions marked extern "C" are those the page's script calls.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_cycle.h"
#include "convert/convert.h"
#include "core/file_field.h"
#include "host/process/process_streams.h"
#include "host/web/dropped_file.h"
#include "host/web/page_glue.h"
#include "host/web/page_host.h"
#include "host/web/rehearsal.h"
#include "host/web/touch_gesture.h"
#include "host/web/web_keys.h"
#include "platform/machine/machine.h"
#include "platform/shared/pc_input.h"

namespace {

using host::web::PageEvent;
using host::web::PageHost;

constexpr const char* kCanvas = "#screen";
constexpr const char* kDriveDir = "/dos";
// The sample the FILE box holds when the page's address names none.
constexpr const char* kFirstModel = "cube.3d";
// The sample the rehearsal turns: enough lines that the browser, seeing the
// drawing routines called that often, tunes them before a visitor's run.
constexpr const char* kRehearsalModel = "sphere.3d";
// The program's file field holds no more; a longer name would be cut to
// another file's name.
constexpr size_t kLongestModelName = korvantise::FileField::kCapacity;

PageHost* g_host = nullptr;
host::web::TouchGesture g_touch;
std::string g_reply;  // the text last handed to the page's script
double g_rehearsal_ms = 0;  // for the page's figures

std::uint16_t button_bit(unsigned short dom_button) {
  switch (dom_button) {
    case 0: return platform::bit(platform::MouseButton::left);
    case 1: return platform::bit(platform::MouseButton::middle);  // the browser numbers the middle button 1
    case 2: return platform::bit(platform::MouseButton::right);
    default: return 0;
  }
}

host::live::Point canvas_size() {
  double width = 0;
  double height = 0;
  emscripten_get_element_css_size(kCanvas, &width, &height);
  return {static_cast<int>(width), static_cast<int>(height)};
}

PageEvent pointer_event(PageEvent::Kind kind, const EmscriptenMouseEvent& mouse) {
  PageEvent event;
  event.kind = kind;
  event.at = {static_cast<int>(mouse.targetX), static_cast<int>(mouse.targetY)};
  event.canvas_size = canvas_size();
  return event;
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* mouse, void*) {
  if (!g_host) return EM_FALSE;
  PageEvent event = pointer_event(PageEvent::Kind::motion, *mouse);
  event.moved = {static_cast<int>(mouse->movementX), static_cast<int>(mouse->movementY)};
  g_host->queue(event);
  return EM_TRUE;
}

void queue_button(const EmscriptenMouseEvent& mouse, bool pressed, bool over_canvas) {
  const std::uint16_t bit = button_bit(mouse.button);
  if (!g_host || bit == 0) return;
  PageEvent event = pointer_event(PageEvent::Kind::button, mouse);
  event.button_bit = bit;
  event.pressed = pressed;
  event.over_canvas = over_canvas;
  g_host->queue(event);
}

// Presses count over the canvas only; a release counts anywhere, so that a
// button let go outside the canvas is not held for ever.
EM_BOOL on_canvas_press(int, const EmscriptenMouseEvent* mouse, void*) {
  queue_button(*mouse, true, true);
  return EM_TRUE;
}

EM_BOOL on_release(int, const EmscriptenMouseEvent* mouse, void*) {
  queue_button(*mouse, false, false);
  return EM_FALSE;
}

// A recording starts or stops at the program's next request, as in the
// window.
void queue_record() {
  PageEvent event;
  event.kind = PageEvent::Kind::record;
  g_host->queue(event);
}

// Keys go to the emulated keyboard while the canvas has the focus; the
// browser's own keys are left to the browser, untouched.
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* key, void*) {
  const host::web::KeyModifiers modifiers{key->ctrlKey != 0, key->altKey != 0, key->metaKey != 0, key->shiftKey != 0};
  if (g_host && host::web::is_record_key(key->code, modifiers)) {
    if (!key->repeat) queue_record();
    return EM_TRUE;
  }
  if (!g_host || host::web::is_browser_key(key->code, modifiers)) return EM_FALSE;
  if (key->repeat) return EM_TRUE;
  auto bios = host::web::bios_key(key->code, key->key, modifiers);
  if (!bios) return EM_FALSE;
  PageEvent event;
  event.kind = PageEvent::Kind::key;
  event.key = *bios;
  g_host->queue(event);
  return EM_TRUE;
}

// Each finger that changed goes through the gesture; taking the touch keeps
// the browser from scrolling, zooming or making mouse events of its own.
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* touches, void*) {
  if (!g_host) return EM_FALSE;
  const host::live::Point size = canvas_size();
  for (int i = 0; i < touches->numTouches; ++i) {
    const EmscriptenTouchPoint& point = touches->touches[i];
    if (!point.isChanged) continue;
    const host::web::Touch touch{point.identifier, {static_cast<int>(point.targetX), static_cast<int>(point.targetY)}};
    const std::vector<PageEvent> events = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? g_touch.began(touch, size)
                                          : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? g_touch.moved(touch, size)
                                                                               : g_touch.ended(touch, size);
    for (const PageEvent& event : events) g_host->queue(event);
  }
  return EM_TRUE;
}

void listen_to_canvas() {
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, on_mouse_move);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_canvas_press);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_release);
  emscripten_set_keydown_callback(kCanvas, nullptr, EM_TRUE, on_key_down);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, on_touch);
}

// The sample models built into the page's drive, one a line, in order.
std::string sample_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kDriveDir, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string lines;
  for (const std::string& name : names) lines += name + "\n";
  return lines;
}

std::vector<std::string> program_args() {
  // A model fetched for the page's address goes on the drive first.
  host::web::page::add_fetched_model();
  const std::string asked = host::web::page::model_asked_for();
  const std::string model = asked.empty() ? kFirstModel : asked.substr(1);
  if (model.empty() || model.size() > kLongestModelName) return {};
  return {model};
}

}  // namespace

extern "C" {

// The page's message when a file of this name and size cannot go on the
// drive; empty when it can.
EMSCRIPTEN_KEEPALIVE const char* korv_check_file(const char* name, double size_bytes) {
  g_reply = host::web::judge_dropped_file(name, static_cast<std::uint64_t>(size_bytes)).message;
  return g_reply.c_str();
}

// What the page does with a file of this name and size: 0 a model file for
// the drive, 1 a mesh file for the converter, 2 too large, 3 of no use.
EMSCRIPTEN_KEEPALIVE int korv_drop_kind(const char* name, double size_bytes) {
  return static_cast<int>(host::web::judge_dropped_file(name, static_cast<std::uint64_t>(size_bytes)).kind);
}

// The name a converted mesh file takes on the drive.
EMSCRIPTEN_KEEPALIVE const char* korv_converted_name(const char* mesh_name) {
  g_reply = host::web::converted_model_name(mesh_name);
  return g_reply.c_str();
}

// Puts a model file on the drive; the page's message either way.
EMSCRIPTEN_KEEPALIVE const char* korv_add_file(const char* name, const std::uint8_t* bytes, int size) {
  const host::web::DropVerdict verdict = host::web::judge_dropped_file(name, static_cast<std::uint64_t>(size));
  g_reply = verdict.kind == host::web::DropKind::mesh
                ? std::string("\"") + name + "\" is a mesh file: the page converts it before it goes on the drive."
                : verdict.message;
  if (!g_reply.empty()) return g_reply.c_str();
  std::string error;
  if (!host::web::put_on_drive(kDriveDir, name, bytes, static_cast<size_t>(size), error)) {
    g_reply = error;
  } else {
    g_reply = std::string("\"") + name + "\" is on the DOS drive: click FILE to pick it.";
  }
  return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void korv_save_picture() {
  if (g_host) g_host->save_picture();
}

// The record button.
EMSCRIPTEN_KEEPALIVE void korv_toggle_recording() {
  if (g_host) queue_record();
}

EMSCRIPTEN_KEEPALIVE const char* korv_frame_stats() {
  if (!g_host) return "{}";
  const host::web::FrameStats& stats = g_host->frame_stats();
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"frames\":%d,\"program_ms_total\":%.3f,\"program_ms_worst\":%.3f,\"worst_frame\":%d,\"presents\":%d,"
                "\"present_ms_total\":%.3f,\"rehearsal_ms\":%.3f}",
                stats.frames, stats.program_ms_total, stats.program_ms_worst, stats.worst_frame, stats.presents,
                stats.present_ms_total, g_rehearsal_ms);
  g_reply = text;
  return g_reply.c_str();
}

}  // extern "C"

int main() {
  // The drive is also the current directory, for the parts of the machine
  // that resolve names against the process's own.
  chdir(kDriveDir);
  // Before anything else, so that no mesh is converted by controls still empty.
  host::web::page::show_mesh_options(cli::rows_json(convert::kMeshRows));
  platform::MachineConfig config;
  config.drive_dir = kDriveDir;
  const double rehearsal_start = emscripten_get_now();
  host::web::rehearse_viewing_runs(config, kRehearsalModel);
  g_rehearsal_ms = emscripten_get_now() - rehearsal_start;
  platform::Machine machine(host::with_process_streams(config));
  PageHost host(machine);
  g_host = &host;
  machine.set_host(&host);
  listen_to_canvas();
  host::web::page::show_samples(sample_names());
  const std::vector<std::string> args = program_args();
  if (!args.empty()) host.set_started_with(args.front());
  const int status = platform::run_program(machine, [&args] { korvantise::program_main(args); });
  std::cout.flush();
  host.program_ended(status);
  // The page keeps its last picture; the handlers have nothing left to feed.
  g_host = nullptr;
  return status;
}
