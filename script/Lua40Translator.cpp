#include "script/Lua40Translator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "script/Lua40TruthValues.h"
#include "script/LuaCharClasses.h"

namespace {

using lua_chars::IsDigit;
using lua_chars::IsNameChar;
using lua_chars::IsNameStart;
using lua_chars::IsSpace;

// Names that start with kOwnPrefix belong to the translation: the script's
// own names with that start get it once more (`lua40_x` -> `lua40_lua40_x`).
const std::string kOwnPrefix = "lua40_";
const std::string kUpvaluePrefix = "lua40_up_";

// What the `for k, v in` detector has seen so far.
enum class ForState { None, For, Key, Comma, Value };

class CTranslator {
 public:
  explicit CTranslator(std::string_view source) : m_in(source) { m_out.reserve(source.size() + source.size() / 16); }

  std::string Run() {
    if (!m_in.empty() && m_in[0] == '#') m_out += "--";
    while (m_pos < m_in.size()) Step();
    return GiveLua40TruthValues(std::move(m_out));
  }

 private:
  char At(size_t pos) const { return pos < m_in.size() ? m_in[pos] : '\0'; }

  void Step() {
    const char c = m_in[m_pos];
    if (IsSpace(c)) {
      m_out += c;
      ++m_pos;
    } else if (c == '-' && At(m_pos + 1) == '-') {
      Comment();
    } else if (c == '"' || c == '\'') {
      QuotedString(c);
    } else if (c == '[' && At(m_pos + 1) == '[') {
      LongString();
    } else if (c == '%' && UpvalueFollows()) {
      ++m_pos;  // the variable itself follows; its function freezes it
      m_upvalueFollows = true;
    } else if (IsNameStart(c)) {
      Name();
    } else if (IsDigit(c) || (c == '.' && IsDigit(At(m_pos + 1)))) {
      Number();
    } else {
      Symbol();
    }
  }

  void Comment() {
    const size_t end = m_in.find('\n', m_pos);
    const std::string_view text = m_in.substr(m_pos, end == std::string_view::npos ? end : end - m_pos);
    // `--[[` or `--[==[` opens a block comment in 5.1; in 4.0 it was a line.
    size_t probe = 2;
    if (At(m_pos + probe) == '[') {
      ++probe;
      while (At(m_pos + probe) == '=') ++probe;
      if (At(m_pos + probe) == '[') {
        m_out += "-- ";
        m_out += text.substr(2);
        m_pos += text.size();
        return;
      }
    }
    m_out += text;
    m_pos += text.size();
  }

  void QuotedString(char quote) {
    size_t end = m_pos + 1;
    while (end < m_in.size() && m_in[end] != quote && m_in[end] != '\n') {
      end += (m_in[end] == '\\' && end + 1 < m_in.size()) ? 2 : 1;
    }
    if (end < m_in.size() && m_in[end] == quote) ++end;
    m_out += m_in.substr(m_pos, end - m_pos);
    m_pos = end;
    Token(TokenKind::Value, "");
  }

  // 4.0 long strings nest; 5.1 refuses `[[` inside one, so the text is
  // re-enclosed in level brackets that it does not contain.
  void LongString() {
    size_t depth = 1;
    size_t end = m_pos + 2;
    while (end < m_in.size() && depth > 0) {
      if (m_in[end] == '[' && At(end + 1) == '[') {
        ++depth;
        end += 2;
      } else if (m_in[end] == ']' && At(end + 1) == ']') {
        --depth;
        end += 2;
      } else {
        ++end;
      }
    }
    if (depth > 0) {  // unterminated: let the compiler report it where it is
      m_out += m_in.substr(m_pos);
      m_pos = m_in.size();
      return;
    }
    const std::string_view body = m_in.substr(m_pos + 2, end - m_pos - 4);
    m_pos = end;
    Token(TokenKind::Value, "");
    // 5.1 drops a line break that opens a long string and reads every CR LF
    // in it as LF; 4.0 kept the text as written.
    if (!body.empty() && (body[0] == '\n' || body.find('\r') != std::string_view::npos)) {
      QuoteLongString(body);
      return;
    }
    std::string level;
    const auto closesEarly = [&body](const std::string& closer) {
      return (std::string(body) + closer).find(closer) != body.size();
    };
    while (closesEarly("]" + level + "]")) level += '=';
    m_out += "[" + level + "[";
    m_out += body;
    m_out += "]" + level + "]";
  }

  // The same text as a quoted string: each line break stays a line break
  // (escaped), so the lines after it keep their numbers.
  void QuoteLongString(std::string_view body) {
    m_out += '"';
    for (const char c : body) {
      switch (c) {
        case '\\': m_out += "\\\\"; break;
        case '"': m_out += "\\\""; break;
        case '\n': m_out += "\\\n"; break;
        case '\r': m_out += "\\r"; break;
        default: m_out += c; break;
      }
    }
    m_out += '"';
  }

  bool UpvalueFollows() const {
    size_t probe = m_pos + 1;
    while (probe < m_in.size() && (m_in[probe] == ' ' || m_in[probe] == '\t')) ++probe;
    return IsNameStart(At(probe));
  }

  // The next significant character is a single `=` (an assignment).
  bool AssignmentFollows(size_t from) const {
    while (from < m_in.size() && IsSpace(m_in[from])) ++from;
    return At(from) == '=' && At(from + 1) != '=';
  }

  void Name() {
    size_t end = m_pos;
    while (end < m_in.size() && IsNameChar(m_in[end])) ++end;
    const std::string name(m_in.substr(m_pos, end - m_pos));
    m_pos = end;
    const bool upvalue = std::exchange(m_upvalueFollows, false);
    const bool key = !m_brackets.empty() && m_brackets.back() == '{' && (m_last == "{" || m_last == "," || m_last == ";");
    const bool field = m_last == "." || (key && AssignmentFollows(end));
    if (name == "true" || name == "false") {
      if (field) {
        if (m_last == ".") m_out.erase(m_out.rfind('.'), 1);  // `t.true` reads the field named "true"
        m_out += "[\"" + name + "\"]";
      } else {
        Variable(kOwnPrefix + name, upvalue);
      }
    } else if (name.compare(0, kOwnPrefix.size(), kOwnPrefix) == 0 && !field && m_last != ":") {
      Variable(kOwnPrefix + name, upvalue);  // the prefix is the translation's own
    } else if (name == "repeat") {
      m_out += "repeat do";  // the body's locals end before the condition, as in 4.0
      ++m_depth;
    } else if (name == "until") {
      m_out += "end until";
      if (m_depth > 0) --m_depth;
    } else {
      if (name == "function") OpenFunction(end);
      Variable(name, upvalue);
      if (name == "function" || name == "if" || name == "do") ++m_depth;
      if (name == "end" && m_depth > 0) {
        if (!m_functions.empty() && m_functions.back().depth == m_depth) CloseFunction();
        --m_depth;
      }
    }
    Token(name == "for" || name == "in" ? TokenKind::Keyword : TokenKind::Name, name);
  }

  // A name as written, or the frozen copy of the variable for `%name`.
  void Variable(const std::string& name, bool upvalue) {
    if (!upvalue || m_functions.empty()) {  // 4.0 refused `%name` outside a function
      m_out += name;
      return;
    }
    auto& upvalues = m_functions.back().upvalues;
    if (std::find(upvalues.begin(), upvalues.end(), name) == upvalues.end()) upvalues.push_back(name);
    m_out += kUpvaluePrefix;
    m_out += name;
  }

  // A 4.0 upvalue was the variable's value when the function was made; 5.1
  // closures share the variable. Each function that names upvalues is
  // enclosed in a scope that copies them first:
  //   function T.f() .. %x .. end  ->  do local x = x function T.f() .. x .. end end
  //   function() .. %x .. end      ->  (function() local x = x return function() .. x .. end end)()
  // (4.0 refused `%x` where x was a local of the function itself, so the copy
  // shadows nothing that the function declares before using it.)
  struct FunctionScope {
    size_t outStart;
    int depth;
    bool statement;
    std::vector<std::string> upvalues;
  };

  void OpenFunction(size_t afterKeyword) {
    while (afterKeyword < m_in.size() && IsSpace(m_in[afterKeyword])) ++afterKeyword;
    m_functions.push_back({m_out.size(), m_depth + 1, IsNameStart(At(afterKeyword)), {}});
  }

  void CloseFunction() {
    const FunctionScope scope = std::move(m_functions.back());
    m_functions.pop_back();
    if (scope.upvalues.empty()) return;
    std::string copies, variables;
    for (const std::string& name : scope.upvalues) {
      copies += (copies.empty() ? "" : ", ") + (kUpvaluePrefix + name);
      variables += (variables.empty() ? "" : ", ") + name;
    }
    copies = "local " + copies + " = " + variables + " ";
    m_out.insert(scope.outStart, scope.statement ? "do " + copies : "(function() " + copies + "return ");
    m_out += scope.statement ? " end" : " end)()";
  }

  void Number() {
    size_t end = m_pos;
    while (end < m_in.size()) {
      const char c = m_in[end];
      if (IsNameChar(c) || c == '.') {
        ++end;
      } else if ((c == '+' || c == '-') && (m_in[end - 1] == 'e' || m_in[end - 1] == 'E')) {
        ++end;
      } else {
        break;
      }
    }
    m_out += m_in.substr(m_pos, end - m_pos);
    m_pos = end;
    Token(TokenKind::Value, "");
  }

  void Symbol() {
    const char c = m_in[m_pos++];
    // 4.0 allowed an empty list part, or a comma after the list, before the
    // `;` that starts the record part: `{; n = 0}`, `{"a",; n = 1}`.
    m_out += (c == ';' && (m_last == "," || m_last == "{")) ? ' ' : c;
    if (c == '{' || c == '(' || c == '[') {
      m_brackets += c;
    } else if ((c == '}' || c == ')' || c == ']') && !m_brackets.empty()) {
      m_brackets.pop_back();
    }
    // `Name` looks for the `.` of a field access; `..` and `...` are other tokens.
    if (c == '.' && At(m_pos) == '.') {
      while (At(m_pos) == '.') m_out += m_in[m_pos++];
      Token(TokenKind::Symbol, "..");
      return;
    }
    Token(TokenKind::Symbol, std::string(1, c));
  }

  enum class TokenKind { Name, Keyword, Value, Symbol };

  // Feeds the `for k, v in t` detector and remembers the last token.
  void Token(TokenKind kind, const std::string& text) {
    switch (m_for) {
      case ForState::None:
        m_for = (kind == TokenKind::Keyword && text == "for") ? ForState::For : ForState::None;
        break;
      case ForState::For:
        m_for = kind == TokenKind::Name ? ForState::Key : ForState::None;
        break;
      case ForState::Key:
        m_for = text == "," ? ForState::Comma : ForState::None;
        break;
      case ForState::Comma:
        m_for = kind == TokenKind::Name ? ForState::Value : ForState::None;
        break;
      case ForState::Value:
        if (kind == TokenKind::Keyword && text == "in") m_out += " lua40_next,";
        m_for = ForState::None;
        break;
    }
    m_last = text;
  }

  std::string_view m_in;
  size_t m_pos = 0;
  std::string m_out;
  std::string m_last;
  ForState m_for = ForState::None;
  bool m_upvalueFollows = false;
  int m_depth = 0;  // open blocks: function, if, do (also of while and for), repeat
  std::vector<FunctionScope> m_functions;
  std::string m_brackets;  // the open (, [ and {, innermost last
};

}  // namespace

std::string TranslateLua40(std::string_view source) { return CTranslator(source).Run(); }
