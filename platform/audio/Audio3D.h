#pragma once

#include <cstdint>

// Where a 3D sound lies and how it is heard. One model: the gain falls with
// distance beyond the minimum distance (rolloff 1: min / distance), held
// at its value beyond the maximum distance unless the buffer mutes there; the
// pan follows the listener's right-hand component of the direction; a sound
// cone lowers the level outside its inner angle, linearly in decibels, to
// the outside volume at its outer angle. Velocities and Doppler are kept
// but not heard.
namespace plat {

struct AudioVector {
  float x = 0, y = 0, z = 0;
};

enum Audio3DMode : uint32_t {
  kAudio3DNormal = 0,
  kAudio3DHeadRelative = 1,  // the position is given in the listener's own axes
  kAudio3DDisabled = 2,      // heard as a plain centred sound
};

struct Audio3DBufferParams {
  AudioVector position;
  AudioVector velocity;
  uint32_t insideConeAngle = 360;  // degrees
  uint32_t outsideConeAngle = 360;
  AudioVector coneOrientation{0, 0, 1};
  int32_t coneOutsideVolume = 0;  // hundredths of a decibel
  float minDistance = 1.0f;
  float maxDistance = 1.0e9f;
  uint32_t mode = kAudio3DNormal;
};

struct AudioListenerParams {
  AudioVector position;
  AudioVector velocity;
  AudioVector front{0, 0, 1};
  AudioVector top{0, 1, 0};
  float distanceFactor = 1.0f;
  float rolloffFactor = 1.0f;
  float dopplerFactor = 1.0f;
};

// The gains at which the listener hears a source on each side.
struct Audio3DGains {
  float left = 1.0f;
  float right = 1.0f;
};

Audio3DGains Compute3DGains(const Audio3DBufferParams& source, const AudioListenerParams& listener,
                            bool muteAtMaxDistance);

}  // namespace plat
