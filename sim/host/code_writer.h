// A small writer of host machine code for the simulator's own pieces of host code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sim/host/image.h"

namespace sim {

struct CodeWriter {
    uint32_t at;
    void Bytes(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            PutU8(at++, b);
    }
    void Word(uint32_t w) {
        PutU32(at, w);
        at += 4;
    }
    // call / jmp rel32 (0xE8 / 0xE9); a two-byte opcode such as 0F 87 via `prefix`.
    void Rel32(uint8_t opcode, uint32_t target) {
        PutU8(at++, opcode);
        Word(target - (at + 4));
    }
    void Call(uint32_t target) { Rel32(0xE8, target); }
    void Jump(uint32_t target) { Rel32(0xE9, target); }
    void JumpIfAbove(uint32_t target) {
        PutU8(at++, 0x0F);
        Rel32(0x87, target);
    }
    void MovEax(uint32_t v) {
        PutU8(at++, 0xB8);
        Word(v);
    }
};

} // namespace sim
