#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Random Lua 4.0 programs in the style of the game's scripts: a room table
// with functions, numbers and texts in globals and locals, upvalues, table
// traversals, long strings over several lines, 4.0's constructors, truth
// values of comparisons used as values, and/or chains. Every program is
// valid 4.0 and runs without an error. It calls CheckLine(n) on its line n,
// at the main level and inside ROOM.Initialize and the functions it calls,
// so that a run can tell whether each line kept its number.
class CLua40ProgramGenerator {
 public:
  explicit CLua40ProgramGenerator(uint32_t seed) : m_random(seed) {}

  std::string Generate() {
    Line("-- A room of the generated game");
    Line("ROOM = {n = 0}");
    Line("ITEMS = {1, 2, 3; n = 3, name = \"items\"}");
    Line("G1, G2, G3 = 1, 2, 3 V1, V2 = nil, \"v\"");
    Line("true = 1 false = nil");
    Line("function ROOM.Two() return 1, 2 end");
    Line("function ROOM.Items() return ITEMS, \"a\" end");
    m_functions.push_back({{}});
    const int statements = Between(8, 20);
    for (int i = 0; i < statements; ++i) Statement(0);
    Line("function ROOM.Initialize()");
    m_functions.push_back({{}});
    Block(1);
    m_functions.pop_back();
    Line("end");
    return m_text;
  }

 private:
  struct Function {
    std::vector<std::string> locals;  // numbers, in the order declared
  };

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[size_t(Between(0, int(items.size()) - 1))];
  }

  void Write(const std::string& text) {
    for (const char c : text) m_line += c == '\n' ? 1 : 0;
    m_text += text;
  }
  void Line(const std::string& text) { Write(text + "\n"); }
  std::string NewName(const char* prefix) { return prefix + std::to_string(++m_names); }

  // Statements of a block, inside `depth` enclosing blocks or functions.
  void Block(int depth) {
    Function& function = m_functions.back();
    const size_t mark = function.locals.size();
    const int statements = Between(1, depth > 2 ? 2 : 4);
    for (int i = 0; i < statements; ++i) Statement(depth);
    m_functions.back().locals.resize(mark);
  }

  void Statement(int depth) {
    const int kind = Between(0, depth > 3 ? 5 : 13);
    switch (kind) {
      case 0: Line("CheckLine(" + std::to_string(m_line) + ")"); break;
      case 1: Line(Pick(std::vector<std::string>{"G1", "G2", "G3"}) + " = " + Number(0)); break;
      case 2: {
        const std::string name = NewName("L");
        Line("local " + name + " = " + Number(0));
        m_functions.back().locals.push_back(name);
        break;
      }
      case 3: Line(Pick(std::vector<std::string>{"V1", "V2", "ROOM.value"}) + " = " + Value(0)); break;
      case 4: Line(Pick(std::vector<std::string>{"-- a note", "--[[ a 4.0 line comment", "-- %x [[ ]]"})); break;
      case 5: Line("ROOM.n = ROOM.n + 1 CheckLine(" + std::to_string(m_line) + ")"); break;
      case 6: {
        Line("if " + Value(0) + " then");
        Block(depth + 1);
        if (Chance(40)) {
          Line("elseif " + Value(0) + " then");
          Block(depth + 1);
        }
        if (Chance(50)) {
          Line("else");
          Block(depth + 1);
        }
        Line("end");
        break;
      }
      case 7: {
        const std::string counter = NewName("i");
        Line("for " + counter + " = 1, " + std::to_string(Between(1, 2)) + " do");
        m_functions.back().locals.push_back(counter);
        Block(depth + 1);
        m_functions.back().locals.pop_back();
        Line("end");
        break;
      }
      case 8: {
        Line("for k, v in " + Pick(std::vector<std::string>{"ITEMS", "{a = 1, b = 2}", "ROOM.Items()"}) + " do");
        Block(depth + 1);
        Line("end");
        break;
      }
      case 9: {
        const std::string counter = NewName("c");
        Line("local " + counter + " = 0");
        Line("repeat " + counter + " = " + counter + " + 1");
        m_functions.back().locals.push_back(counter);
        Line("local " + counter + " = 9");  // hidden from the condition in 4.0
        Block(depth + 1);
        Line("until " + counter + " >= 2");
        break;
      }
      case 10: {
        const std::string counter = NewName("w");
        Line("local " + counter + " = 0 while " + counter + " < 2 do " + counter + " = " + counter + " + 1");
        m_functions.back().locals.push_back(counter);
        Block(depth + 1);
        Line("end");
        break;
      }
      case 11: Write("ROOM.text = [[\n" + std::to_string(m_line) + "\nlines of a dialogue [[nested]]\n]] .. " +
                     Number(0) + "\n");
        break;
      case 12:
        // A room function inside a block at the main level might never be made.
        if (m_functions.size() > 1 || depth == 0) FunctionStatement(depth);
        break;
      default: {
        Write("ROOM.list = {\n  " + Value(1) + ", " + Value(1) + ",\n");
        Line("  " + Pick(std::vector<std::string>{";", "; n = 2", "; name = \"door\","}) + "}");
        break;
      }
    }
  }

  // A function of the room at the main level; inside a function, a local
  // function made from an expression, freezing some values.
  void FunctionStatement(int depth) {
    if (m_functions.size() > 3 || m_callable.size() > 4) return;
    const bool main = m_functions.size() == 1;
    const std::string name = main ? "ROOM." + NewName("F") : NewName("f");
    m_enclosing.push_back(m_functions.back().locals);
    const std::string a = NewName("a"), b = NewName("b");
    m_functions.push_back({{a, b}});
    Line((main ? "function " + name : "local " + name + " = function") + "(" + a + ", " + b + ")");
    Block(depth + 1);
    Line("return " + Number(0));
    m_functions.pop_back();
    m_enclosing.pop_back();
    Line("end");
    if (main) {
      m_callable.push_back(name);
    } else {
      m_functions.back().locals.push_back(name + "(1, 2)");
    }
  }

  std::string Number(int depth) {
    const int kind = Between(0, depth > 2 ? 2 : 9);
    switch (kind) {
      case 0: return Pick(std::vector<std::string>{"0", "-0", "1", "2.5", "10", "-3", ".5", "1e2", "- -0"});
      case 1: return Variable();
      case 2: return "G" + std::to_string(Between(1, 3));
      case 3: return Number(depth + 1) + Pick(std::vector<std::string>{" + ", " - ", " * "}) + Number(depth + 1);
      case 4: return "- " + Number(depth + 1);
      case 5: return "(" + Number(depth + 1) + ")";
      case 6: return "getn(" + Pick(std::vector<std::string>{"ITEMS", "{ROOM.Two()}", "{1, 2,; n = 2}"}) + ")";
      case 7: return "strlen(" + Text(depth + 1) + ")";
      case 8: return m_callable.empty() ? "(ROOM.Two())" : Pick(m_callable) + "(" + Number(depth + 1) + ", 1)";
      default: return "(" + Value(depth + 1) + " and 1 or 0)";
    }
  }

  // A number variable of the function, or a frozen one of the function
  // around it (or a global).
  std::string Variable() {
    const auto& locals = m_functions.back().locals;
    if (!m_enclosing.empty() && Chance(40)) {
      const auto& outer = m_enclosing.back();
      return outer.empty() || Chance(30) ? "%G" + std::to_string(Between(1, 3)) : "%" + Pick(outer);
    }
    return locals.empty() ? "G1" : Pick(locals);
  }

  std::string Text(int depth) {
    switch (Between(0, depth > 2 ? 1 : 4)) {
      case 0: return "\"a \\\"quoted\\\" text\"";
      case 1: return "'x%d'";
      case 2: return "[[one [[two]] ]]";
      case 3: return "[[\n" + std::string("line") + "]]";
      default: return "(" + Text(depth + 1) + " .. " + Number(depth + 1) + ")";
    }
  }

  std::string Value(int depth) {
    const int kind = Between(0, depth > 2 ? 1 : 9);
    const std::string text = kind == 2 ? Text(depth + 1) : "";
    switch (kind) {
      case 0: return Number(depth + 1);
      case 1: return Pick(std::vector<std::string>{"nil", "true", "false", "V1", "V2", "ROOM.value"});
      case 2: return text;
      case 3: return Number(depth + 1) + Pick(std::vector<std::string>{" == ", " ~= ", " < ", " >= "}) + Number(depth + 1);
      case 4: return "not (" + Value(depth + 1) + ")";
      case 5: return Value(depth + 1) + " or " + Value(depth + 1) + " and " + Value(depth + 1);
      case 6: return Value(depth + 1) + " and " + Value(depth + 1) + " or " + Value(depth + 1);
      case 7: return "{" + Value(depth + 1) + ", ROOM.Two()}";
      case 8: return "{; name = " + Text(depth + 1) + "}";
      default: return "(" + Value(depth + 1) + ")";
    }
  }

  std::mt19937 m_random;
  std::string m_text;
  int m_line = 1;
  int m_names = 0;
  std::vector<Function> m_functions;                   // main chunk first
  std::vector<std::vector<std::string>> m_enclosing;   // locals of the functions around the current one
  std::vector<std::string> m_callable;                 // room functions defined so far
};
