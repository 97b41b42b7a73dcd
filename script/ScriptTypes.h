#pragma once

struct lua_State;

class CScript;
class CPage;
class CItem;
class C3DVector;
class CMenu;
class CQuaternion;

// The six engine classes that scripts hold as values, in registration order.
// A value is the engine's pointer boxed in a userdata with the type's
// metatable; scripts receive them from bindings and pass them back.
enum class ScriptType { Script, Page, Item, Vector3, Menu, Quaternion };
constexpr int kScriptTypeCount = 6;

const char* ScriptTypeName(ScriptType type);

// The script type of an engine class (`ScriptTypeOf<CItem>::value`).
template <typename T>
struct ScriptTypeOf;
template <> struct ScriptTypeOf<CScript> { static constexpr ScriptType value = ScriptType::Script; };
template <> struct ScriptTypeOf<CPage> { static constexpr ScriptType value = ScriptType::Page; };
template <> struct ScriptTypeOf<CItem> { static constexpr ScriptType value = ScriptType::Item; };
template <> struct ScriptTypeOf<C3DVector> { static constexpr ScriptType value = ScriptType::Vector3; };
template <> struct ScriptTypeOf<CMenu> { static constexpr ScriptType value = ScriptType::Menu; };
template <> struct ScriptTypeOf<CQuaternion> { static constexpr ScriptType value = ScriptType::Quaternion; };

// Creates the six metatables and the caches that give one pointer one value.
void RegisterScriptTypes(lua_State* L);

// Pushes the value of `pointer` (nil for null); the same pointer of the same
// type always gives the same (raw-equal) value while the script holds it.
void PushScriptObject(lua_State* L, ScriptType type, void* pointer);

// True when the value at `index` is a value of that type.
bool IsScriptObject(lua_State* L, int index, ScriptType type);

// The pointer of a value of that type, else null.
void* ToScriptObject(lua_State* L, int index, ScriptType type);

// The name error texts use for argument `index` (counted from 1): the script
// type's name for engine values, else Lua's type name ("no value" past the top).
const char* ScriptValueTypeName(lua_State* L, int index);
