#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFileManager;

// The texts the player sees, by identifier, each with the file name of its
// recorded voice line. Loaded from a "STRv02.00.00" file:
//   magic (12 bytes), u32 header value, u32 count,
//   count x {u32 identifier, u32 voice length, u32 text length, u32 extra},
//   then for every identifier in ascending order its voice bytes and its
//   text bytes (each string ends at its first zero byte, if any).

struct TextEntry {
  uint32_t extra = 0;
  uint32_t textLength = 0;
  uint32_t voiceLength = 0;
  std::string voice;
  std::string text;
};

// The text of identifiers that are absent; callers compare with its address.
extern const char EmptyText[];

class CTextTable {
 public:
  static constexpr char kMagic[] = "STRv02.00.00";
  static constexpr int kMagicSize = 12;

  CTextTable() = default;
  virtual ~CTextTable();

  // Adds the file's entries (read through the file manager, loose or in an
  // archive). False, changing nothing, when the name is empty, the file
  // cannot be opened, the magic differs or the file ends early.
  bool Load(CFileManager& files, const char* name);
  const char* GetString(uint32_t id) const;
  bool GetTextAndVoice(uint32_t id, std::string& text, std::string& voice) const;
  bool HasVoice(uint32_t id) const;
  void Clear();

  uint32_t GetHeaderValue() const { return m_headerValue; }

 private:
  using Entries = std::map<uint32_t, TextEntry>;
  Entries m_entries;
  // Entries replaced by a later load, kept whole so that the texts handed
  // out by GetString stay valid until the table is cleared.
  std::vector<Entries::node_type> m_replaced;
  uint32_t m_headerValue = 0;
};
