// What a DOS program reaches directly: I/O ports, far and near memory,
// software interrupts and process exit.  Every call goes to the current
// machine (see machine.h).
#pragma once

#include <cstdint>

#include "platform/regs.h"

namespace platform {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool is_null() const { return segment == 0 && offset == 0; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The program's one data segment (DS = SS); near pointers are offsets in it.
inline constexpr uint16_t kDataSegment = 0x1000;

void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);
uint8_t inp(uint16_t port);

uint8_t peekb(uint16_t segment, uint16_t offset);
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peekw(uint16_t segment, uint16_t offset);
void pokew(uint16_t segment, uint16_t offset, uint16_t value);

uint8_t near_read8(uint16_t offset);
void near_write8(uint16_t offset, uint8_t value);
int16_t near_read16(uint16_t offset);
void near_write16(uint16_t offset, int16_t value);
// The 64 KB data segment itself, for block copies; index with near offsets.
uint8_t* data_segment();

void int86(uint8_t vector, Regs& regs);

[[noreturn]] void dos_exit(int status);

}  // namespace platform
