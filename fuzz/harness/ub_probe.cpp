// Undefined behaviour on one known input, none on any other: an input that
// starts with "overflow" adds to the largest 32-bit signed value, which
// overflows. A fuzz build that stops at undefined behaviour ends with a
// failure and a "runtime error:" report on that input; every other input
// passes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

volatile std::int32_t Largest = INT_MAX;
volatile std::int32_t Sink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size >= 8 && std::memcmp(Data, "overflow", 8) == 0) {
    const std::int32_t step = Size > 8 ? Data[8] | 1 : 1;
    Sink = Largest + step;
  }
  return 0;
}
