// One fuzzer program per entry point: REKEN_FUZZ_ENTRY names the function this one runs.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return REKEN_FUZZ_ENTRY(data, size);
}
