#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A level stream as plain data, for the tools and tests that make level
// files and read them back: the bytes written here are exactly those the
// level loader reads. Item data is kept as the bytes of its kind; the kinds
// with a known layout have their own encoder and decoder.

struct LevelAmbienceDesc {
  std::string sound;
  int32_t volume = 100;
  int32_t pan = 0;
  int32_t pitch = 0;
  int32_t probability = 100;
  int32_t delay = 0;
  bool operator==(const LevelAmbienceDesc&) const = default;
};

struct LevelItemDesc {
  std::string name;
  std::string kind;  // the loader registry's key
  std::string data;  // the kind's bytes
  bool operator==(const LevelItemDesc&) const = default;
};

struct LevelSceneDesc {
  uint32_t type = 2;  // 2: a plain scene; 1: no ambience list; 0: a panorama
  std::string name;
  std::string script;
  float volume = 0;
  std::vector<LevelItemDesc> items;
  std::vector<LevelAmbienceDesc> ambience;  // not written for type 1
  bool operator==(const LevelSceneDesc&) const = default;
};

struct LevelDecorDesc {
  std::string name;
  std::vector<LevelSceneDesc> scenes;
  std::vector<LevelAmbienceDesc> ambience;
  std::string db;
  bool operator==(const LevelDecorDesc&) const = default;
};

struct LevelDesc {
  std::string name;
  std::vector<LevelDecorDesc> decors;
  bool operator==(const LevelDesc&) const = default;
};

// Kind data of the items the engine registers.
struct ZoneDesc {
  std::string zone;
  std::array<float, 12> points{};
  std::string level, decor, scene;
  uint8_t sequence = 0;
  std::string video, view;  // written only with a sequence
  bool operator==(const ZoneDesc&) const = default;
};

struct ViewDesc {
  std::string view;
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> position{};
  float fieldOfView = 0;
  bool operator==(const ViewDesc&) const = default;
};

struct FixedViewDesc {
  std::string view;
  std::string picture;
  bool operator==(const FixedViewDesc&) const = default;
};

struct WarpDesc {
  std::string view;
  std::string panorama;
  bool operator==(const WarpDesc&) const = default;
};

// A sprite-world figure: its animations with their segments, sounds and
// random events.
struct SpwSoundDesc {
  uint32_t volume = 100;
  int32_t pitch = 0;
  uint32_t chance = 100;
  float minDistance = 100, maxDistance = 1000;
  uint32_t interval = 0xFFFFFFFFu;  // play once
  std::vector<std::string> names;
  bool operator==(const SpwSoundDesc&) const = default;
};

struct SpwEventDesc {
  std::string target;
  uint32_t chance = 100;
  uint32_t interval = 0;
  bool operator==(const SpwEventDesc&) const = default;
};

struct SpwAnimDesc {
  std::string name;
  bool idle = false, hasStart = false, hasLoop = false, hasEnd = false;
  std::array<uint32_t, 2> start{}, loop{}, end{};
  int32_t loopCount = 0;
  bool notifyStart = false, notifyLoop = false, notifyEnd = false;
  SpwSoundDesc sounds;
  std::vector<SpwEventDesc> events;
  bool operator==(const SpwAnimDesc&) const = default;
};

struct SpwDesc {
  std::string name;
  std::string file;
  bool active = false;
  uint32_t cursorFlags = 0;
  std::vector<SpwAnimDesc> animations;
  std::string defaultAnimation;
  bool operator==(const SpwDesc&) const = default;
};

namespace LevelStreamWriter {

std::string Write(const LevelDesc& level);
// Reads a whole level stream; false with the reason and the byte offset in
// `error` for a stream that is short, has bytes left over or a string
// longer than the engine takes.
bool Read(std::string_view bytes, LevelDesc& level, std::string& error);

std::string EncodeZone(const ZoneDesc& zone);
std::string EncodeView(const ViewDesc& view);
std::string EncodeFixedView(const FixedViewDesc& view);
std::string EncodeWarp(const WarpDesc& warp);
std::string EncodeSpw(const SpwDesc& figure);
// Each is true only when the bytes are exactly one record of the kind.
bool DecodeZone(std::string_view bytes, ZoneDesc& zone);
bool DecodeView(std::string_view bytes, ViewDesc& view);
bool DecodeFixedView(std::string_view bytes, FixedViewDesc& view);
bool DecodeWarp(std::string_view bytes, WarpDesc& warp);
bool DecodeSpw(std::string_view bytes, SpwDesc& figure);

}  // namespace LevelStreamWriter
