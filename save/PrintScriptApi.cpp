/*
 * Gives scripts the functions that make and drop the core's print manager, set grey and quality,
 * start print jobs and read the last job's outcome. Each call asks the core for the manager anew;
 * without one, the printing and setting functions return -1 and the two text functions an empty
 * string. PRINT_API lists the functions once, and RegisterPrintScriptApi passes the table built
 * from it to AddScriptApi.
 */
#include "save/PrintScriptApi.h"

#include <iterator>
#include <string>

#include "core/Core.h"
#include "save/DataBase.h"
#include "save/PrintManager.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int kFailed = -1;

// Scripts get 0 for success, the reverse of the bool used in C++.
int Status(bool success) { return success ? 0 : kFailed; }

// Looked up on each call and not kept, since DestroyPrintManager can drop the manager between two
// script calls.
CPrintManager* Printer() { return GetCore()->GetPrintManager(); }

// The job's status; -1 without a print manager.
template <typename Job>
int WithPrinter(Job job) {
  return Printer() != nullptr ? Status(job(*Printer())) : kFailed;
}

int CreatePrintManager() { return Status(GetCore()->BuildPrintManager()); }

int DestroyPrintManager() {
  GetCore()->DestroyPrintManager();
  return 0;
}

// Mode 0: the names and the text; mode 1: the picture with its caption and
// title; any other mode: all of the card.
int PrintCard(int handle, int mode) {
  if (Printer() == nullptr) return kFailed;
  const CDataBase& dataBase = GetCore()->GetDataBase();
  const CardRecord* card = dataBase.GetCardByHandle(uint32_t(handle));
  if (card == nullptr) return kFailed;
  CTextTable& texts = GetCore()->GetTextTable();
  CardTexts printed;
  // Fields that are skipped stay null, and that is how the print manager knows to leave a part
  // out. Mode 2, for example, passes both tests and fills all seven.
  if (mode != 1) {
    printed.chapter = dataBase.GetChapterName(card->chapter);
    printed.subChapter = dataBase.GetSubChapterName(card->chapter, card->subChapter);
    printed.title = texts.GetString(uint32_t(card->title));
    printed.body = texts.GetString(uint32_t(card->body));
  }
  if (mode != 0) {
    printed.caption = texts.GetString(uint32_t(card->caption));
    printed.pictureTitle = texts.GetString(uint32_t(card->pictureTitle));
    // Borrowed from the card's record, which has to stay unchanged until PrintCard returns.
    printed.picture = card->picture.c_str();
  }
  return Status(Printer()->PrintCard(printed));
}

int PrintChapter(int chapter, int pictures) {
  return WithPrinter([&](CPrintManager& printer) { return printer.PrintChapter(uint32_t(chapter), pictures != 0); });
}

int PrintDatabase(int pictures) {
  return WithPrinter([&](CPrintManager& printer) { return printer.PrintDatabase(pictures != 0); });
}

int PrintScreenshot() {
  return WithPrinter([](CPrintManager& printer) { return printer.PrintScreenshot(); });
}

int SetGreyscale(int flag) {
  return WithPrinter([&](CPrintManager& printer) {
    printer.SetGreyscale(flag != 0);
    return true;
  });
}

// 1 for grey, 0 for colour.
int GetGreyscale() { return Printer() != nullptr ? int(Printer()->GetGreyscale()) : kFailed; }

// Levels 0 to 2 are high, medium and low; any other is draft.
int SetQuality(int level) {
  static const int kQualities[] = {-4, -3, -2};
  return WithPrinter([&](CPrintManager& printer) {
    // Both ends are checked before the table is indexed: level 1 gives -3, while 7 or -5 gives -1.
    printer.SetQuality(level >= 0 && level < int(std::size(kQualities)) ? kQualities[level] : -1);
    return true;
  });
}

int GetQuality() {
  if (Printer() == nullptr) return kFailed;
  // The way back from SetQuality; -4 is covered by the default. A level set as 7 reads back as 3.
  switch (Printer()->GetQuality()) {
    case -3: return 1;
    case -2: return 2;
    case -1: return 3;
    default: return 0;
  }
}

// The last job's file and, when it failed, why; empty without a print manager.
std::string GetPrintedFile() { return Printer() != nullptr ? Printer()->GetPrintedFile() : std::string(); }
std::string GetPrintError() { return Printer() != nullptr ? Printer()->GetPrintError() : std::string(); }

// A new script function needs only a line here, with its script name and its address.
#define PRINT_API(X)                           \
  X(CreatePrintManager, &CreatePrintManager)   \
  X(DestroyPrintManager, &DestroyPrintManager) \
  X(PrintCard, &PrintCard)                     \
  X(PrintChapter, &PrintChapter)               \
  X(PrintDatabase, &PrintDatabase)             \
  X(PrintScreenshot, &PrintScreenshot)         \
  X(SetGreyscale, &SetGreyscale)               \
  X(GetGreyscale, &GetGreyscale)               \
  X(SetQuality, &SetQuality)                   \
  X(GetQuality, &GetQuality)                   \
  X(GetPrintedFile, &GetPrintedFile)           \
  X(GetPrintError, &GetPrintError)

// Turns X(SetQuality, &SetQuality) into {"SetQuality", &script_binding::Bind<&SetQuality>}, with
// the comma that separates the table's entries.
#define PRINT_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kPrintScriptApi[] = {PRINT_API(PRINT_API_ENTRY)};

}  // namespace

void RegisterPrintScriptApi() { AddScriptApi(kPrintScriptApi, std::size(kPrintScriptApi)); }
