// What a DOS program reaches directly: I/O ports, far and near memory,
// software interrupts and process exit.  Every call goes to the current
// machine (see machine.h).
#pragma once

#include <cstdint>

#include "platform/shared/far_ptr.h"
#include "platform/shared/regs.h"

namespace platform {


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
