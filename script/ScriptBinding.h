#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "script/ScriptTypes.h"

class CScriptManager;

// The frame of every script function. A binding is generated from the C++
// signature of its engine routine: each parameter type names the kind of
// argument the script must pass, the return type how the result is pushed.
//
//   parameter               accepted Lua value               handed over as
//   int, float, double      a number (numeric strings refused) truncated toward zero for int
//   uint8_t                 a number                         the low 8 bits of the int
//   const char*             a string or nil                  the characters, null for nil
//   void*                   any userdata or nil              the pointer
//   bool                    a number or nil                  true for non-zero numbers
//   CItem* (any ScriptType) a value of that type or nil      the object, null for nil
//
// A 5.1 boolean is taken as the 4.0 value a comparison gave: true as the
// number 1, false as nil.
//
// A leading `CScriptManager&` parameter receives the manager that opened the
// state. Every argument must be present, and no argument may follow the last;
// the first failing test raises "error in function 'Name'." with the argument's
// number and its provided and expected type names, and the routine is not called.
//
//   result                            pushed as
//   void                              nothing
//   int, uint32_t, float, double      a number
//   const char*, optional<string>     a string, nil for null / nullopt
//   std::string                       a string
//   CItem* (any ScriptType)           a value of that type, nil for null
namespace script_binding {

// Integer truncation toward zero that stays defined for every double.
inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// The type of the value at `i` as Lua 4.0 saw it (booleans as 1 or nil).
inline int Lua40Type(lua_State* L, int i) {
  const int type = lua_type(L, i);
  if (type != LUA_TBOOLEAN) return type;
  return lua_toboolean(L, i) ? LUA_TNUMBER : LUA_TNIL;
}

inline double Lua40Number(lua_State* L, int i) {
  return lua_type(L, i) == LUA_TBOOLEAN ? 1.0 : lua_tonumber(L, i);
}

template <typename T, typename = void>
struct Arg;

template <>
struct Arg<int> {
  static constexpr const char* kExpected = "number";
  static bool Check(lua_State* L, int i) { return Lua40Type(L, i) == LUA_TNUMBER; }
  static int Get(lua_State* L, int i) { return TruncateToInt(Lua40Number(L, i)); }
};
template <>
struct Arg<uint8_t> : Arg<int> {
  static uint8_t Get(lua_State* L, int i) { return static_cast<uint8_t>(Arg<int>::Get(L, i) & 0xFF); }
};
template <>
struct Arg<float> : Arg<int> {
  static float Get(lua_State* L, int i) { return static_cast<float>(Lua40Number(L, i)); }
};
template <>
struct Arg<double> : Arg<int> {
  static double Get(lua_State* L, int i) { return Lua40Number(L, i); }
};
template <>
struct Arg<const char*> {
  static constexpr const char* kExpected = "string";
  static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || Lua40Type(L, i) == LUA_TNIL; }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
};
template <>
struct Arg<void*> {
  static constexpr const char* kExpected = "userdata";
  static bool Check(lua_State* L, int i) { return lua_isuserdata(L, i) || Lua40Type(L, i) == LUA_TNIL; }
  static void* Get(lua_State* L, int i) {
    if (lua_islightuserdata(L, i)) return lua_touserdata(L, i);
    for (int type = 0; type < kScriptTypeCount; ++type) {
      if (void* object = ToScriptObject(L, i, static_cast<ScriptType>(type))) return object;
    }
    return lua_touserdata(L, i);
  }
};
template <>
struct Arg<bool> {
  static constexpr const char* kExpected = "bool";
  static bool Check(lua_State* L, int i) {
    const int type = Lua40Type(L, i);
    return type == LUA_TNUMBER || type == LUA_TNIL;
  }
  static bool Get(lua_State* L, int i) { return Lua40Type(L, i) == LUA_TNUMBER && Lua40Number(L, i) != 0; }
};
template <typename T>
struct Arg<T*, std::void_t<decltype(ScriptTypeOf<T>::value)>> {
  static constexpr ScriptType kType = ScriptTypeOf<T>::value;
  static inline const char* const kExpected = ScriptTypeName(kType);
  static bool Check(lua_State* L, int i) { return Lua40Type(L, i) == LUA_TNIL || IsScriptObject(L, i, kType); }
  static T* Get(lua_State* L, int i) { return static_cast<T*>(ToScriptObject(L, i, kType)); }
};

inline int Push(lua_State* L, int value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, uint32_t value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, float value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, double value) { return lua_pushnumber(L, value), 1; }
inline int Push(lua_State* L, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  return 1;
}
inline int Push(lua_State* L, const char* value) {
  value != nullptr ? lua_pushstring(L, value) : lua_pushnil(L);
  return 1;
}
inline int Push(lua_State* L, const std::optional<std::string>& value) {
  return value ? Push(L, *value) : (lua_pushnil(L), 1);
}
template <typename T, typename = decltype(ScriptTypeOf<T>::value)>
int Push(lua_State* L, T* object) {
  PushScriptObject(L, ScriptTypeOf<T>::value, object);
  return 1;
}

// The manager and the Lua name, the two upvalues of every binding.
inline CScriptManager& ManagerOf(lua_State* L) {
  return *static_cast<CScriptManager*>(lua_touserdata(L, lua_upvalueindex(1)));
}

[[noreturn]] void RaiseArgumentError(lua_State* L, int argument, const char* expected);

// The number of the first argument that fails its test (the one past the
// last when an extra argument is present), or 0 when all pass.
template <typename... A, size_t... I>
int FirstMismatch(lua_State* L, std::index_sequence<I...>) {
  int failed = 0;
  ((failed == 0 && !Arg<A>::Check(L, static_cast<int>(I) + 1) ? failed = static_cast<int>(I) + 1 : 0), ...);
  if (failed == 0 && lua_gettop(L) != static_cast<int>(sizeof...(A))) {
    failed = lua_gettop(L) < static_cast<int>(sizeof...(A)) ? lua_gettop(L) + 1 : static_cast<int>(sizeof...(A)) + 1;
  }
  return failed;
}

template <typename... A, size_t... I>
const char* ExpectedAt(int argument, std::index_sequence<I...>) {
  const char* expected = "no value";
  ((argument == static_cast<int>(I) + 1 ? expected = Arg<A>::kExpected : nullptr), ...);
  return expected;
}

// A routine's argument checks and its call: `invoke` makes the call with the
// arguments read from the stack, and the result (if any) is pushed.
template <typename R, typename... A>
struct RoutineFrame {
  using Args = std::index_sequence_for<A...>;
  static int Mismatch(lua_State* L) { return FirstMismatch<A...>(L, Args{}); }
  static const char* Expected(int argument) { return ExpectedAt<A...>(argument, Args{}); }
  template <typename Invoke>
  static int Finish(lua_State* L, Invoke invoke) {
    if constexpr (std::is_void_v<R>) {
      invoke();
      return 0;
    } else {
      return Push(L, invoke());
    }
  }
};

template <typename F>
struct Routine;

// A routine that takes the manager first gets it from the binding's upvalue.
template <typename R, typename... A>
struct Routine<R (*)(CScriptManager&, A...)> : RoutineFrame<R, A...> {
  template <auto F, size_t... I>
  static int Call(lua_State* L, std::index_sequence<I...>) {
    return RoutineFrame<R, A...>::Finish(
        L, [L] { return F(ManagerOf(L), Arg<A>::Get(L, static_cast<int>(I) + 1)...); });
  }
};

template <typename R, typename... A>
struct Routine<R (*)(A...)> : RoutineFrame<R, A...> {
  template <auto F, size_t... I>
  static int Call(lua_State* L, std::index_sequence<I...>) {
    return RoutineFrame<R, A...>::Finish(L, [L] { return F(Arg<A>::Get(L, static_cast<int>(I) + 1)...); });
  }
};

[[noreturn]] void RaiseRoutineError(lua_State* L, const char* what);

// Tries the routines in turn and calls the first whose arguments match; when
// none matches, the error is the last one's. One routine is a plain binding;
// several give the chain of a name registered more than once. An engine
// exception becomes a script error: it must not unwind through the interpreter.
template <auto... F>
int Bind(lua_State* L) {
  int result = -1;
  bool failed = false;
  std::string failure;
  try {
    ((result < 0 && Routine<decltype(F)>::Mismatch(L) == 0
          ? result = Routine<decltype(F)>::template Call<F>(L, typename Routine<decltype(F)>::Args{})
          : 0),
     ...);
  } catch (const std::exception& error) {
    failed = true;
    failure = error.what();
  }
  if (failed) RaiseRoutineError(L, failure.c_str());
  if (result >= 0) return result;
  using Last = Routine<std::tuple_element_t<sizeof...(F) - 1, std::tuple<decltype(F)...>>>;
  const int argument = Last::Mismatch(L);
  RaiseArgumentError(L, argument, Last::Expected(argument));
}

}  // namespace script_binding

// One registered script function.
struct ScriptBindingEntry {
  const char* name;
  lua_CFunction function;
};

// Registers each entry as a global of its name (later entries replace earlier
// ones of the same name); the bindings reach `manager` through their upvalue.
void RegisterScriptBindings(lua_State* L, CScriptManager& manager, const ScriptBindingEntry* entries, size_t count);

// Sets the global of every entry's name to nil.
void UnregisterScriptBindings(lua_State* L, const ScriptBindingEntry* entries, size_t count);
