// The page's side of the web host, in the browser's own script: the canvas
// the picture is put on, pointer lock, the status line, and the wait that
// hands the browser control until the next event.  Built with Emscripten only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::web::page {

// Puts a picture of `width` x `height` RGBA pixels on the canvas, whose own
// resolution follows the picture's; the page scales it to 4:3.
void present(const std::uint8_t* rgba, int width, int height);

// Asks the browser to capture the pointer for the canvas, or lets it go.
void capture_pointer(bool capture);

// Gives the browser control until an input event arrives or `timeout_ms`
// passes (a negative timeout waits for the event alone).
void wait_for_event(int timeout_ms);
// Ends a wait_for_event once the event handler that calls it has returned.
void wake();
// Gives the browser control for one turn of its event loop.
void yield();

void show_status(const std::string& text);
// The program has ended with this exit status.
void program_ended(int status);
// What the page's address asks for as the model: "=NAME" for ?model=NAME
// ("=" alone for an empty FILE box), empty when it does not ask.  For
// ?model=URL it is the name the fetched model has on the drive.
std::string model_asked_for();
// Offers these models (names, one a line) as links that open each.
void show_samples(const std::string& names);
// Builds the mesh options' controls from their rows (a JSON array, as
// cli::rows_json writes it).
void show_mesh_options(const std::string& rows);
// Puts the model the page fetched for ?model=URL before the program started
// on the DOS drive, through the same judge as a dropped file; a mesh file is
// converted first, and the program's start waits for it.
void add_fetched_model();
// Offers a picture of RGBA pixels to the visitor as a PNG download.
void download_png(const std::uint8_t* rgba, int width, int height);
// A recording has started: the page says so and shows how long it runs.
void recording_started();
// A recording has ended: its GIF (`size` bytes) and its script are offered
// as downloads; or it could not be kept, for the reason given.
void offer_recording(const std::uint8_t* gif, std::size_t size, const std::string& script);
void recording_failed(const std::string& why);

}  // namespace host::web::page
