// One drawn frame: the model projected with the rotation matrix, its strokes
// drawn through the display profile, the page presented, and the angles
// printed at the left edge.
#pragma once

#include <cstdint>

namespace korvantise {

// Projects vertices 1 to vertex_count (integer triples at `vertices`) into
// `points`, draws every coloured entry of the stroke list on the page, then
// presents the page once.  Addresses are near addresses in the arena.
void draw_frame(const int16_t matrix[9], int16_t vertex_count, uint16_t vertices, int16_t stroke_count,
                uint16_t strokes, uint16_t points, int16_t page, int16_t perspective);

// Prints both angles in whole degrees below their labels on the page.
void show_angles(double latitude, double longitude, int16_t page);

// An angle in radians as the read-out shows it: whole degrees, halves upward,
// held to the 16-bit range.
int16_t whole_degrees(double radians);

// The read-out text of one angle: six places, and the degree sign (code page
// 437's 248) when the text goes through the video BIOS.
inline constexpr int kAngleTextBytes = 20;
void format_angle(double radians, int16_t bios_text, char (&text)[kAngleTextBytes]);

}  // namespace korvantise
