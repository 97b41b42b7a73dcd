#include "platform/system/Random.h"

namespace plat {

CRandom15& SharedRandom() {
  static CRandom15 random;
  return random;
}

}  // namespace plat
