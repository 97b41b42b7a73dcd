// Costs of the script layer: a binding call, a frame of script updates, and
// the Lua 4.0 translation that every loaded script goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "script/Lua40Translator.h"
#include "script/ScriptManager.h"
#include "tests/script/FakeScriptHost.h"

namespace {

// Times script calls through a CScriptManager on a fake host, and TranslateLua40 on about a
// megabyte of generated source. Hosts, managers, scripts and source text are made before the timed
// loop, so their cost stays out of the results. The manager is built on the host, so the host is
// declared first and destroyed last.
void BindingCall(benchmark::State& state) {
  CFakeScriptHost host;
  CScriptManager manager(host);
  manager.Create(nullptr);
  manager.DoString("function Loop(n) local t = 0 for i = 1, n do t = t + GetTime() end return t end");
  // One Notify runs the Lua loop 1000 times, which spreads the cost of entering the script over
  // 1000 GetTime calls; the item count below must keep the same factor.
  for (auto _ : state) manager.Notify("Loop", "i", 1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BindingCall);

void FrameOfScriptUpdates(benchmark::State& state) {
  CFakeScriptHost host;
  CScriptManager manager(host);
  manager.Create(nullptr);
  std::vector<int> handles;
  for (int i = 0; i < 30; ++i) {
    const std::string name = std::string("S").append(std::to_string(i));
    // For i = 0, S0.SCP holds "S0 = {} function S0.Update(t) S0.t = t return 1 end". Giving each
    // script its own table keeps a later one from replacing an earlier one's Update.
    host.files[name + ".SCP"] = name + " = {} function " + name + ".Update(t) " + name + ".t = t return 1 end";
    handles.push_back(NewScriptHandle());
    manager.CreateScript(nullptr, handles.back(), (name + ".SCP").c_str());
  }
  uint32_t time = 0;
  for (auto _ : state) {
    // The time rises with each script call, not each frame, so it stands at 30 after the first
    // pass.
    for (int handle : handles) manager.ScriptUpdate(handle, ++time);
  }
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(FrameOfScriptUpdates);

void TranslateOneMegabyte(benchmark::State& state) {
  const std::string block =
      "function ROOM.Update(t) -- frame step\n  for k, v in %items do tinsert(list, strsub(v, 1, 2)) end\n"
      "  local s = \"text with %d and for k,v in t\" return true\nend\n";
  std::string source;
  while (source.size() < (1 << 20)) source += block;
  for (auto _ : state) benchmark::DoNotOptimize(TranslateLua40(source));
  // Whole blocks are appended, so the source ends at or just past 1,048,576 bytes and its real
  // size is counted.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(TranslateOneMegabyte);

// The same with the comparisons and `not` that 4.0 scripts use as values and
// as conditions, which the translator encloses or leaves.
void TranslateOneMegabyteOfComparisons(benchmark::State& state) {
  const std::string block =
      "function ROOM.ActionNotify(item, event, data, value) -- a click\n"
      "  if event == \"Clic\" and not ROOM.busy then ROOM.busy = value ~= 0 end\n"
      "  local found = (item == ROOM.door) tinsert(list, {open = not found, near = data.x < 10 * w})\n"
      "  while getn(list) > 3 do tremove(list, 1) end return found == nil or strsub(item, 1, 2) == \"d_\"\nend\n";
  std::string source;
  while (source.size() < (1 << 20)) source += block;
  for (auto _ : state) benchmark::DoNotOptimize(TranslateLua40(source));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(TranslateOneMegabyteOfComparisons);

}  // namespace
