// Loaded into a program counted by callgrind. libhwy measures its timer's resolution with
// rdtscp while it loads, which valgrind stops on where the host does not report the
// instruction; the count needs no timer, so the call answers at once.
#include <cstdint>

namespace hwy::platform {

[[gnu::visibility("default")]] std::uint64_t TimerResolution()
{
    return 1;
}

}  // namespace hwy::platform
