// Code of no module, as a plug-in allocates it for its hooks: a page of returns, made once for the
// test program.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "sim/host/image.h"

inline uint32_t AllocatedCode() {
    static const uint32_t page = [] {
        void* p =
            mmap(nullptr, 0x1000, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        std::memset(p, 0xC3, 0x1000);
        return sim::Addr(p);
    }();
    return page;
}
