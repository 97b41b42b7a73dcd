/*
 * Exposes the encyclopedia to Lua scripts, both to fill it and to browse it. Most functions are
 * plain C++ ones that Bind wraps; they report 0 or -1, or return a handle or a text. Three others
 * work on the Lua stack themselves because they return several results, and on failure they push a
 * single -1 instead. The functions keep no state of their own: each call goes to the core's
 * database, text table or current interface.
 */
#include "save/DataBaseScriptApi.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include <lua.hpp>

#include "core/Core.h"
#include "save/DataBase.h"
#include "scene/Interface.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

// Equal to the -1 that the database's int lookups return, so their results can be handed to the
// script or compared with it directly.
constexpr int kFailed = -1;

int Status(bool success) { return success ? 0 : kFailed; }

CDataBase& DataBase() { return GetCore()->GetDataBase(); }

// Handles are unsigned; scripts pass them as numbers.
uint32_t Handle(int value) { return uint32_t(value); }

int CreateDatabase(const char* script) { return Status(DataBase().Create(script)); }

int DestroyDatabase() {
  DataBase().Clear();
  return 0;
}

int AddChapter(int handle, int nameId) { return Status(DataBase().AddChapter(Handle(handle), nameId)); }

int AddSubChapter(int chapter, int handle, int nameId) {
  return Status(DataBase().AddSubChapter(Handle(chapter), Handle(handle), nameId));
}

int AddCard(int chapter, int subChapter, int handle, int titleId, int bodyId, const char* picture, int captionId,
            int pictureTitleId) {
  // The values follow the field order of CardRecord, where the caption and picture title come
  // before the picture, not the order of the script's arguments. A null picture is replaced
  // because a std::string must not be built from null. The record may be a local, as AddCard
  // copies it.
  const CardRecord card{Handle(chapter), Handle(subChapter), titleId,   bodyId,
                        captionId,       pictureTitleId,      picture != nullptr ? picture : ""};
  return Status(DataBase().AddCard(Handle(handle), &card));
}

int SetCard(int handle) { return Status(DataBase().SetCurCardByHandle(Handle(handle))); }

int GetNextCard() { return DataBase().GetNextCardByHandle(); }

int GetPrevCard() { return DataBase().GetPrevCardByHandle(); }

// The document view's kinds by their exact names.
int DocumentKind(const char* kind) {
  // The position is the number given to the interface, from 0 for "INDEX" to 3 for "CARD", so the
  // order matters.
  static const char* const kKinds[] = {"INDEX", "CHAPTER", "SUBCHAPTER", "CARD"};
  // The null test stands in the loop condition, so a null kind never reaches strcmp and ends as
  // kFailed.
  for (size_t i = 0; kind != nullptr && i < std::size(kKinds); ++i) {
    if (std::strcmp(kind, kKinds[i]) == 0) return int(i);
  }
  return kFailed;
}

int ShowBaseDoc(const char* kind, int handle) {
  CInterface* current = GetCore()->GetCurInterface();
  const int documentKind = DocumentKind(kind);
  if (current == nullptr || documentKind == kFailed) return kFailed;
  return Status(current->ShowBaseDoc(documentKind, handle));
}

int CloseBaseDoc() {
  CInterface* current = GetCore()->GetCurInterface();
  return current != nullptr ? Status(current->CloseBaseDoc()) : kFailed;
}

std::string GetString(int id) {
  // Id 0 means no text and is answered without asking the table.
  const char* text = id != 0 ? GetCore()->GetTextTable().GetString(uint32_t(id)) : nullptr;
  return text != nullptr ? text : "";
}

// ---- The three functions that read their numbers from the top of the
// stack, whatever came before, and give several results ----

// The number `fromTop` places below the top (1 is the top); 0 past the bottom.
uint32_t HandleFromTop(lua_State* L, int fromTop) {
  // With 5 values on the stack, fromTop 2 gives index 5 - 2 + 1 = 4. With a single value it gives
  // 0, which is no stack slot, so the handle reads as 0.
  const int index = lua_gettop(L) - fromTop + 1;
  return index >= 1 ? Handle(script_binding::TruncateToInt(lua_tonumber(L, index))) : 0;
}

// Returns the number of values pushed, which is what Lua expects from a C function.
int PushFailure(lua_State* L) {
  lua_pushnumber(L, kFailed);
  return 1;
}

void PushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// The chapter's handle, the links of its sub-chapters and its open one.
int SetCurChapter(lua_State* L) {
  const uint32_t index = HandleFromTop(L, 1);
  const int chapter = DataBase().SetCurChapterByIndex(index);
  if (chapter == kFailed) return PushFailure(L);
  std::string links;
  // The result needs no check: the same index has just been accepted by SetCurChapterByIndex.
  DataBase().BuildSubChapterLinkText(index, links);
  lua_pushnumber(L, chapter);
  PushText(L, links);
  // Reads the chapter made current above; a chapter without sub-chapters gives 0 here.
  lua_pushnumber(L, DataBase().GetCurSubChapterHandle());
  return 3;
}

// 0 and the links of the sub-chapter's cards.
int SetCurSubChapter(lua_State* L) {
  const uint32_t chapter = HandleFromTop(L, 2);
  const uint32_t subChapter = HandleFromTop(L, 1);
  if (!DataBase().SetCurSubChapterByHandle(chapter, subChapter)) return PushFailure(L);
  std::string links;
  DataBase().BuildCardLinkText(chapter, subChapter, links);
  lua_pushnumber(L, 0);
  PushText(L, links);
  return 2;
}

// 0, then the card's body, title, picture file, caption and picture title.
int GetCard(lua_State* L) {
  // Only reads the card: the current card, from which GetNextCard and GetPrevCard step, does not
  // move.
  const CardRecord* card = DataBase().GetCardByHandle(HandleFromTop(L, 1));
  if (card == nullptr) return PushFailure(L);
  lua_pushnumber(L, 0);
  for (const int id : {card->body, card->title}) PushText(L, GetString(id));
  PushText(L, card->picture);
  for (const int id : {card->caption, card->pictureTitle}) PushText(L, GetString(id));
  return 6;
}

// One line per wrapped function, the script's name first and the function's address second. A new
// plain function needs just a line here.
#define DATABASE_API(X)                  \
  X(CreateDatabase, &CreateDatabase)     \
  X(DestroyDatabase, &DestroyDatabase)   \
  X(AddChapter, &AddChapter)             \
  X(AddSubChapter, &AddSubChapter)       \
  X(AddCard, &AddCard)                   \
  X(SetCard, &SetCard)                   \
  X(GetNextCard, &GetNextCard)           \
  X(GetPrevCard, &GetPrevCard)           \
  X(ShowBaseDoc, &ShowBaseDoc)           \
  X(CloseBaseDoc, &CloseBaseDoc)         \
  X(GetString, &GetString)

// Makes the name a string and the address a template argument, so AddCard becomes {"AddCard",
// &script_binding::Bind<&AddCard>}. The closing comma lets the entries written out by hand follow
// directly in the table.
#define DATABASE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kDataBaseScriptApi[] = {
    DATABASE_API(DATABASE_API_ENTRY){"SetCurChapter", &SetCurChapter},
    {"SetCurSubChapter", &SetCurSubChapter},
    {"GetCard", &GetCard},
};

}  // namespace

void RegisterDataBaseScriptApi() { AddScriptApi(kDataBaseScriptApi, std::size(kDataBaseScriptApi)); }
