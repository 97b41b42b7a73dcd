#include "platform/system/Allocator.h"

#include <malloc.h>

namespace plat {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Blocks below 32 MB come from the heap rather than from maps of their
  // own, which are unmapped when freed; up to 64 MB free at the heap's top
  // stays there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace plat
