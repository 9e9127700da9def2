/*
 * Binds each page:: function to a function the page's script sets on Module, so the C++ host can
 * call into the browser. The C++ wrappers turn strings into C strings and bools into ints. Two
 * bindings are asynchronous: the wait for an event and the fetched-model step suspend the C++
 * caller until their promise settles. wake ends a pending wait.
 */
#include "host/web/page_glue.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(void, korv_js_present, (const uint8_t* rgba, int width, int height), {
  Module.korvPresent(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});

EM_JS(void, korv_js_capture_pointer, (int capture), {
  Module.korvCapturePointer(capture != 0);
});

// The wait ends by whichever comes first, the timer or Module.korvWake. done cancels the timer, so
// a stale timer cannot later clear the korvWake of a newer wait.
EM_ASYNC_JS(void, korv_js_wait_for_event, (int timeout_ms), {
  await new Promise(function(resolve) {
    var timer = 0;
    var done = function() {
      if (timer) clearTimeout(timer);
      Module.korvWake = null;
      resolve();
    };
    // A negative timeout sets no timer, so only korvWake can end the wait.
    if (timeout_ms >= 0) timer = setTimeout(done, timeout_ms);
    Module.korvWake = done;
  });
});

// korvWake is cleared at once, so a second wake before the first runs does nothing. The wait
// resumes only in a later microtask, after the calling event handler has returned.
EM_JS(void, korv_js_wake, (), {
  var wake = Module.korvWake;
  if (!wake) return;
  Module.korvWake = null;
  Promise.resolve().then(wake);
});

EM_JS(void, korv_js_show_status, (const char* text), {
  Module.korvShowStatus(UTF8ToString(text));
});

EM_JS(void, korv_js_program_ended, (int status), {
  Module.korvProgramEnded(status);
});

// The string is copied into memory from _malloc with its NUL terminator, and the caller owns that
// memory.
EM_JS(char*, korv_js_model_asked_for, (), {
  var model = Module.korvModelAskedFor();
  var size = lengthBytesUTF8(model) + 1;
  var text = _malloc(size);
  stringToUTF8(model, text, size);
  return text;
});

EM_JS(void, korv_js_show_samples, (const char* names), {
  Module.korvShowSamples(UTF8ToString(names));
});

EM_JS(void, korv_js_show_mesh_options, (const char* rows), {
  Module.korvShowMeshOptions(JSON.parse(UTF8ToString(rows)));
});

// The C++ caller stays suspended until the page's korvAddFetchedModel promise settles, so the
// program's start waits for the model.
EM_ASYNC_JS(void, korv_js_add_fetched_model, (), {
  await Module.korvAddFetchedModel();
});

// slice copies the pixels out of the heap, so the download keeps them after the caller's buffer is
// gone.
EM_JS(void, korv_js_download_png, (const uint8_t* rgba, int width, int height), {
  Module.korvDownloadPng(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, korv_js_recording_started, (), {
  Module.korvRecordingStarted();
});

EM_JS(void, korv_js_offer_recording, (const uint8_t* gif, size_t size, const char* script), {
  Module.korvOfferRecording(HEAPU8.slice(gif, gif + size), UTF8ToString(script));
});

EM_JS(void, korv_js_recording_failed, (const char* why), {
  Module.korvRecordingFailed(UTF8ToString(why));
});
// clang-format on

namespace host::web::page {

void present(const std::uint8_t* rgba, int width, int height) { korv_js_present(rgba, width, height); }
void capture_pointer(bool capture) { korv_js_capture_pointer(capture ? 1 : 0); }
void wait_for_event(int timeout_ms) { korv_js_wait_for_event(timeout_ms); }
void wake() { korv_js_wake(); }
// A zero-length sleep gives the browser one turn of its event loop and then resumes.
void yield() { emscripten_sleep(0); }
void show_status(const std::string& text) { korv_js_show_status(text.c_str()); }
void program_ended(int status) { korv_js_program_ended(status); }

std::string model_asked_for() {
  char* text = korv_js_model_asked_for();
  std::string model(text);
  // The buffer from _malloc is freed here once its text is copied into the std::string.
  std::free(text);
  return model;
}

void show_samples(const std::string& names) { korv_js_show_samples(names.c_str()); }
void show_mesh_options(const std::string& rows) { korv_js_show_mesh_options(rows.c_str()); }
void add_fetched_model() { korv_js_add_fetched_model(); }

void download_png(const std::uint8_t* rgba, int width, int height) { korv_js_download_png(rgba, width, height); }
void recording_started() { korv_js_recording_started(); }
void offer_recording(const std::uint8_t* gif, std::size_t size, const std::string& script) {
  korv_js_offer_recording(gif, size, script.c_str());
}
void recording_failed(const std::string& why) { korv_js_recording_failed(why.c_str()); }

}  // namespace host::web::page
