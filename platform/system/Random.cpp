/*
 * Builds each thread's generator on its first call, without locking.
 */
#include "platform/system/Random.h"

namespace plat {

CRandom15& SharedRandom() {
  thread_local CRandom15 random;
  return random;
}

}  // namespace plat
