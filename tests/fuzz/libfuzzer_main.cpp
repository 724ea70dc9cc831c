// Entry points of the coverage-guided campaign (clang's libFuzzer).
#include "frame_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VtFuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VtFuzzOne(data, size);
    return 0;
}
