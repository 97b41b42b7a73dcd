// Counts in a saved game that claim more records than the file has bytes
// left: each is refused before it sizes anything, and the game keeps its
// journal, its workshop and its combination table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/GameSave.h"
#include "game/Journal.h"
#include "game/WorkshopSave.h"
#include "game/WorkshopStore.h"
#include "tests/LogCapture.h"
#include "tests/save/SaveBytes.h"

namespace {

// The largest single allocation since the last reset.
std::atomic<size_t> g_largest{0};

// Every form of new and delete that the program's own code may pair, so that
// an address sanitizer sees each block freed as it was allocated.
void* Allocate(std::size_t size) {
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using namespace savebytes;

constexpr uint32_t kHuge = 0xFFFFFFF0u;
// Far more than any of these files, far less than any count above sizes.
constexpr size_t kMaxAllocation = 64 * 1024;

std::string EmptyPages() {
  std::string pages = U32(8);
  for (uint32_t page = 0; page < 8; ++page) pages += U32(page) + U32(0);
  return pages;
}

// The pile, the two slots and the counters of a new store.
std::string NewHands() {
  std::string bytes = U32(0) + U32(0) + U32(0) + U32(uint32_t(-1)) + U32(uint32_t(-1));
  for (int i = 0; i < 7; ++i) bytes += U32(0);
  return bytes;
}

std::string GameState() {
  CByteWriter out;
  CGameSave::WriteJournal(out, Journal());
  workshop::SaveWorkshopState(out, 0);
  return out.Take();
}

TEST(HostileCounts, AreRefusedWithoutABigAllocationAndChangeNothing) {
  CCombiTable table;
  workshop::ResetWorkshopStore();
  workshop::UseCombiTable(&table);
  Journal().Clear();
  Journal().Add({0, 11, "", ""});
  workshop::GetWorkshopState().handPile = {{"Cup", 1, 0}};
  CGameSave saves([](const std::string& name) { return name == "Cup"; });
  const std::string workshop = Tag(8) + EmptyPages() + NewHands();
  const std::string padding(64, '\0');
  struct Case {
    const char* count;
    std::string records;
  };
  const Case cases[] = {
      {"a string value's length", Tag(2) + Text("b") + U32(kHuge) + padding},
      {"a name's length", Tag(1) + U32(kHuge) + padding},
      {"journal entries", Tag(7) + U32(kHuge) + Entry(0, 1, "", "") + padding},
      {"cells on a page", Tag(8) + U32(1) + U32(0) + U32(kHuge) + padding},
      {"objects in the pile", Tag(8) + EmptyPages() + U32(kHuge) + padding},
      {"result counts", workshop + U32(kHuge) + padding},
      {"decomposable names", workshop + U32(0) + U32(kHuge) + padding},
      {"recipes", workshop + U32(0) + U32(0) + U32(kHuge) + padding},
      {"a recipe's components", workshop + U32(0) + U32(0) + U32(1) + Text("R") + U32(kHuge) + padding},
      {"open combinations", workshop + U32(0) + U32(0) + U32(0) + U32(kHuge) + padding},
      {"made combinations", workshop + U32(0) + U32(0) + U32(0) + U32(0) + U32(kHuge) + padding},
  };
  const std::string before = GameState();
  for (const Case& c : cases) {
    const std::string file = File(1, "", c.records);
    g_largest = 0;
    EXPECT_FALSE(saves.LoadBytes(file, false, "test")) << c.count;
    EXPECT_LT(g_largest.load(), kMaxAllocation) << c.count;
    EXPECT_EQ(GameState(), before) << c.count;
  }
  // The file's own counts: its records, refused before any is read, and its
  // thumbnail's pixels.
  CLogCapture log;
  g_largest = 0;
  EXPECT_FALSE(saves.LoadBytes(File(kHuge, "", Tag(5) + padding), false, "test"));
  EXPECT_TRUE(log.Contains("Erreur( CSaveManager \\ Load ) : test : nombre d'enregistrements impossible"))
      << log.Text();
  EXPECT_FALSE(saves.LoadBytes(File(1, U32(0x10000u) + U32(0x10000u), Tag(5) + padding), true, "test"));
  EXPECT_LT(g_largest.load(), kMaxAllocation);
  EXPECT_EQ(GameState(), before);

  workshop::UseCombiTable(nullptr);
  workshop::ResetWorkshopStore();
  Journal().Clear();
}

// The check of a count against the bytes left must not refuse a true one:
// entries as short as they can be, as many as the section holds.
TEST(HostileCounts, AsManyShortestJournalEntriesAsTheBytesHoldStillRead) {
  std::string entries;
  for (uint32_t id = 0; id < 20; ++id) entries += Entry(0, id, "", "");
  const std::string section = U32(20) + entries + U32(1) + U32(1);
  CByteReader in(section);
  JournalEntries journal;
  ASSERT_TRUE(CGameSave::ReadJournal(in, journal));
  EXPECT_EQ(journal.entries.size(), 20u);
}

}  // namespace
