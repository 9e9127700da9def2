// The program's console calls, in the conio style.
#pragma once

#include <cstdint>

#include "platform/dos/text_info.h"

namespace platform {

void clrscr();
void gotoxy(int column, int row);
int wherex();
int wherey();
void putch(uint8_t code);
void cputs(const char* text);
// Output of any length is written whole.  The count of characters written,
// or a negative value when the format cannot be expanded.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void textattr(uint8_t attribute);
TextInfo gettextinfo();
// 1 when done, 0 (nothing copied) when the rectangle is not on the screen.
int gettext(int left, int top, int right, int bottom, uint16_t buffer);
int puttext(int left, int top, int right, int bottom, uint16_t buffer);
// Waits for a key, without echo: its character, or 0 and then the scan code
// of an extended key.
int getch();

// Standard output: text and a new line.
void std_puts(const char* text);
// Standard error: text and a new line.
void std_eputs(const char* text);
// Standard error: text, ": ", the system's message for the last failed file
// operation, a new line.
void std_perror(const char* text);

}  // namespace platform
