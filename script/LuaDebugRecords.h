#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records of the script debugger protocol, byte for byte as both sides
// exchange them (32-bit fields little endian). Shared by the link inside the
// game and the client tool.

// From the game to the client.
enum class LuaDebugGameMessage : uint32_t {
  VariableDone = 1,  // variable record, follows each Variable
  Connected = 2,     // 4 bytes: the game's id
  Closing = 3,
  Entered = 4,  // the upper-case path and a zero byte
  Stopped = 5,  // line record
  Variable = 6,  // variable record
};

// From the client to the game.
enum class LuaDebugClientMessage : uint32_t {
  Acknowledge = 1,
  GoingAway = 2,
  AddBreakpoint = 3,  // line record
  GetVariable = 5,  // variable record
  SetVariable = 6,  // variable record, the value being Lua source text
  RemoveBreakpoint = 7,  // line record
  StepOver = 8,
  StepInto = 9,
  Continue = 10,
};

// A script path and a line: where the game stopped, or a breakpoint.
struct LuaDebugLine {
  static constexpr size_t kPathField = 260;  // the path and its zero byte
  static constexpr size_t kSize = 264;

  std::string path;
  int32_t line = 0;

  // The path is cut to 259 characters.
  std::vector<uint8_t> Encode() const;
  // nullopt when the record is short or its path has no zero byte.
  static std::optional<LuaDebugLine> Decode(const std::vector<uint8_t>& bytes);
};

// A variable's name and value, kept as the raw record: a reply is the request
// with the kind, size and value written over it.
class CLuaDebugVariable {
 public:
  static constexpr size_t kNameField = 268;
  static constexpr size_t kValueField = 4100;
  static constexpr size_t kMaxString = 4096;
  static constexpr size_t kSize = 4376;
  enum Kind : int32_t { Number = 4, String = 5, Nil = 6, Userdata = 7 };

  CLuaDebugVariable() : m_bytes{} {}
  // A request for `name` (cut to fit its field); for a set request, `value`
  // is the Lua source text of the new value.
  CLuaDebugVariable(std::string_view name, std::string_view value);
  // nullopt when the record is short.
  static std::optional<CLuaDebugVariable> Decode(const std::vector<uint8_t>& bytes);

  int32_t GetKind() const { return ReadInt32(0); }
  // nullopt when the name field holds no zero byte.
  std::optional<std::string> GetName() const { return FieldText(4, kNameField); }
  int32_t GetSize() const { return ReadInt32(272); }
  // The value as Lua source text (a set request); nullopt without a zero byte.
  std::optional<std::string> GetValueText() const { return FieldText(276, kValueField); }
  // The reply's value: `GetSize()` bytes, at most the field.
  std::string_view GetValueBytes() const;
  float GetNumber() const;
  // The value's first 32 bits (a userdata's pointer).
  uint32_t GetValueWord() const { return static_cast<uint32_t>(ReadInt32(276)); }

  void SetNumber(float number);
  // At most kMaxString bytes; an empty string writes one zero byte.
  void SetString(std::string_view text);
  void SetNil();
  void SetUserdata(const void* pointer);

  const std::array<uint8_t, kSize>& Bytes() const { return m_bytes; }

 private:
  int32_t ReadInt32(size_t offset) const;
  void WriteInt32(size_t offset, int32_t value);
  std::optional<std::string> FieldText(size_t offset, size_t size) const;

  std::array<uint8_t, kSize> m_bytes;
};
