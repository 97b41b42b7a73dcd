#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One card of the encyclopedia. Every text is an id of the core's text table.
struct CardRecord {
  uint32_t chapter = 0;
  uint32_t subChapter = 0;
  int title = -1;
  int body = -1;
  int caption = -1;
  int pictureTitle = -1;
  std::string picture;
};

// A sub-chapter: its name and the handles of its cards in the order they
// were added.
struct SubChapterRecord {
  int name = -1;
  std::vector<uint32_t> cards;
};

// A chapter: its sub-chapters by handle, their order of addition, and the
// one the player has open.
class CChapter {
 public:
  virtual ~CChapter() = default;

  int name = -1;
  std::map<uint32_t, SubChapterRecord> subChapters;
  std::vector<uint32_t> order;
  std::optional<uint32_t> current;
};

// The in-game encyclopedia: chapters, their sub-chapters and the cards in
// them, built by a script whose Initialize calls AddChapter, AddSubChapter
// and AddCard. Browsed by chapter index, sub-chapter handle and card handle;
// it writes lists of links as the link text items read them, one line
// "@handle[name]" ending in CR LF per entry. Main thread only.
class CDataBase {
 public:
  // A link text line is formatted into this many bytes, its end included: a
  // longer name is cut so that the line still closes its link.
  static constexpr size_t kLinkLineSize = 512;

  CDataBase() = default;
  virtual ~CDataBase() = default;
  CDataBase(const CDataBase&) = delete;
  CDataBase& operator=(const CDataBase&) = delete;

  // Empties the encyclopedia and runs the script's Initialize under a new
  // script handle; false, logged, when the script cannot be loaded.
  bool Create(const char* script);
  // The current card stays as it was.
  void Clear();

  bool AddChapter(uint32_t handle, int nameId);
  bool AddSubChapter(uint32_t chapter, uint32_t handle, int nameId);
  // Handle 0 keeps the card out of every sub-chapter's list.
  bool AddCard(uint32_t handle, const CardRecord* card);

  int SetCurChapterByIndex(uint32_t index);
  bool SetCurChapterByHandle(uint32_t handle);
  // Looks the sub-chapter up in the current chapter; `chapter` is not read.
  bool SetCurSubChapterByHandle(uint32_t chapter, uint32_t handle);
  bool SetCurCardByHandle(uint32_t handle);

  const CardRecord* GetCardByHandle(uint32_t handle) const;
  // Null for a missing chapter and for one without sub-chapters.
  const CChapter* GetChapterByHandle(uint32_t handle) const;
  const char* GetChapterName(uint32_t handle) const;
  const char* GetSubChapterName(uint32_t chapter, uint32_t subChapter) const;
  uint32_t GetCurSubChapterHandle() const;
  int GetSubChapterHandle(uint32_t chapterIndex, uint32_t subChapterIndex) const;
  int GetSubChapterIndex(uint32_t chapter, uint32_t subChapter) const;
  // The neighbours of the current card in its sub-chapter, wrapping round;
  // the current card does not move.
  int GetPrevCardByHandle() const;
  int GetNextCardByHandle() const;

  // The link texts; `out` is emptied on failure.
  bool BuildSubChapterLinkText(uint32_t chapterIndex, std::string& out) const;
  bool BuildSubChapterLinkTextByHandle(uint32_t chapter, std::string& out) const;
  bool BuildCardLinkText(uint32_t chapter, uint32_t subChapter, std::string& out) const;

  const std::vector<uint32_t>& GetChapterIndex() const { return m_index; }
  std::optional<uint32_t> GetCurChapterHandle() const { return m_curChapter; }
  int GetCurCardHandle() const { return m_curCard; }

 private:
  const CChapter* FindChapter(uint32_t handle) const;
  // The neighbour `step` places away (+1 or -1) of the current card.
  int GetNeighbourCard(int step, const char* operation) const;
  static void AppendLinkLine(std::string& out, uint32_t handle, int nameId);
  static void AppendSubChapterLines(const CChapter& chapter, std::string& out);

  std::vector<uint32_t> m_index;
  std::map<uint32_t, CardRecord> m_cards;
  std::map<uint32_t, CChapter> m_chapters;
  std::optional<uint32_t> m_curChapter;
  int m_curCard = -1;
};
