#include "script/Lua40TruthValues.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "script/LuaCharClasses.h"

namespace {

enum class Tok : uint8_t {
  Name, Number, String, Vararg, Nil, True, False,
  And, Break, Do, Else, Elseif, End, For, Function, If, In, Local, Not, Or, Repeat, Return, Then, Until, While,
  Plus, Minus, Star, Slash, Percent, Caret, Hash, Concat, Eq, Ne, Lt, Le, Gt, Ge, Assign,
  LParen, RParen, LBrace, RBrace, LBracket, RBracket, Semicolon, Colon, Comma, Dot,
  Eof
};

struct Token {
  uint32_t start;
  uint32_t end;
  Tok kind;
  uint32_t partner = 0;  // of `(`: the index of its `)`, 0 while unmatched
  uint32_t opens = 0;    // truth-value enclosures that start before this token
  uint32_t closes = 0;   // truth-value enclosures that end after it
  uint32_t groupOpens = 0;   // plain parentheses (outside the enclosures) before it
  uint32_t groupCloses = 0;  // and after it
  bool dropped = false;      // written as a blank
};

// `a == b and 1 or nil` reads `(a == b) and 1 or nil`: comparisons and `not`
// bind tighter than `and`, so one pair of parentheses is enough (and each pair
// is one more level towards the compiler's bound on nesting).
constexpr std::string_view kOpen = "(";
constexpr std::string_view kClose = " and 1 or nil)";

using lua_chars::IsDigit;
using lua_chars::IsNameChar;
using lua_chars::IsNameStart;
using lua_chars::IsSpace;

Tok KeywordOrName(std::string_view word) {
  struct Keyword {
    std::string_view text;
    Tok kind;
  };
  static constexpr Keyword kKeywords[] = {
      {"and", Tok::And}, {"break", Tok::Break}, {"do", Tok::Do}, {"else", Tok::Else}, {"elseif", Tok::Elseif},
      {"end", Tok::End}, {"false", Tok::False}, {"for", Tok::For}, {"function", Tok::Function}, {"if", Tok::If},
      {"in", Tok::In}, {"local", Tok::Local}, {"nil", Tok::Nil}, {"not", Tok::Not}, {"or", Tok::Or},
      {"repeat", Tok::Repeat}, {"return", Tok::Return}, {"then", Tok::Then}, {"true", Tok::True},
      {"until", Tok::Until}, {"while", Tok::While},
  };
  // Every keyword is 2 to 8 lower-case letters, from a to w.
  if (word.size() < 2 || word.size() > 8 || word[0] < 'a' || word[0] > 'w') return Tok::Name;
  for (const Keyword& keyword : kKeywords) {
    if (keyword.text[0] == word[0] && keyword.text == word) return keyword.kind;
  }
  return Tok::Name;
}

// Splits Lua 5.1 text into tokens, comments and white space left between them.
class CLexer {
 public:
  explicit CLexer(std::string_view text) : m_text(text) {}

  // False when the text holds something that is no token (an unfinished
  // string or comment, a stray character): the compiler will refuse it.
  bool Run(std::vector<Token>& tokens) {
    m_tokens = &tokens;
    tokens.reserve(m_text.size() / 4 + 1);
    while (SkipBlanks()) {
      if (!Next()) return false;
    }
    if (m_pos > m_text.size()) return false;  // an unfinished long comment
    Push(Tok::Eof, m_text.size());
    return true;
  }

 private:
  char At(size_t pos) const { return pos < m_text.size() ? m_text[pos] : '\0'; }

  // Skips white space and comments; false at the end of the text.
  bool SkipBlanks() {
    for (;;) {
      while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
      if (m_pos >= m_text.size() || m_text[m_pos] != '-' || At(m_pos + 1) != '-') return m_pos < m_text.size();
      m_pos += 2;
      size_t level = 0;
      if (OpensLongBracket(m_pos, level)) {
        m_pos = LongBracketEnd(m_pos, level);  // past the end when unfinished
      } else {
        const size_t lineEnd = m_text.find('\n', m_pos);
        m_pos = lineEnd == std::string_view::npos ? m_text.size() : lineEnd;
      }
    }
  }

  bool Next() {
    const size_t start = m_pos;
    const char c = m_text[m_pos];
    size_t level = 0;
    Tok kind = Tok::String;
    if (IsNameStart(c)) {
      while (IsNameChar(At(m_pos))) ++m_pos;
      kind = KeywordOrName(m_text.substr(start, m_pos - start));
    } else if (IsDigit(c) || (c == '.' && IsDigit(At(m_pos + 1)))) {
      Numeral();
      kind = Tok::Number;
    } else if (c == '"' || c == '\'') {
      if (!QuotedString(c)) return false;
    } else if (OpensLongBracket(m_pos, level)) {
      m_pos = LongBracketEnd(m_pos, level);
      if (m_pos > m_text.size()) return false;
    } else if (!Symbol(kind)) {
      return false;
    }
    Push(kind, start);
    return true;
  }

  void Push(Tok kind, size_t start) {
    const auto index = static_cast<uint32_t>(m_tokens->size());
    m_tokens->push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(m_pos), kind});
    if (kind == Tok::LParen) {
      m_openParens.push_back(index);
    } else if (kind == Tok::RParen && !m_openParens.empty()) {
      (*m_tokens)[m_openParens.back()].partner = index;
      m_openParens.pop_back();
    }
  }

  // The compiler's reading of a number: digits and dots, an exponent sign,
  // then any letters and digits (which it then checks).
  void Numeral() {
    while (IsDigit(At(m_pos)) || At(m_pos) == '.') ++m_pos;
    if (At(m_pos) == 'e' || At(m_pos) == 'E') {
      ++m_pos;
      if (At(m_pos) == '+' || At(m_pos) == '-') ++m_pos;
    }
    while (IsNameChar(At(m_pos))) ++m_pos;
  }

  bool QuotedString(char quote) {
    ++m_pos;
    for (;;) {
      if (m_pos >= m_text.size()) return false;
      const char c = m_text[m_pos++];
      if (c == quote) return true;
      if (c == '\n' || c == '\r') return false;
      if (c == '\\' && m_pos < m_text.size()) {
        const char escaped = m_text[m_pos++];
        // An escaped CR LF (or LF CR) is one line break.
        const char after = At(m_pos);
        if ((escaped == '\n' || escaped == '\r') && (after == '\n' || after == '\r') && after != escaped) ++m_pos;
      }
    }
  }

  bool OpensLongBracket(size_t pos, size_t& level) const {
    if (At(pos) != '[') return false;
    size_t probe = pos + 1;
    while (At(probe) == '=') ++probe;
    level = probe - pos - 1;
    return At(probe) == '[';
  }

  // The position after the closing bracket; past the end of the text when
  // there is none.
  size_t LongBracketEnd(size_t pos, size_t level) const {
    std::string closer(level + 2, '=');
    closer.front() = closer.back() = ']';
    const size_t found = m_text.find(closer, pos + level + 2);
    return found == std::string_view::npos ? m_text.size() + 1 : found + closer.size();
  }

  bool Symbol(Tok& kind) {
    const char c = m_text[m_pos++];
    const auto pair = [this](char second, Tok with, Tok without) {
      if (At(m_pos) != second) return without;
      ++m_pos;
      return with;
    };
    switch (c) {
      case '+': kind = Tok::Plus; return true;
      case '-': kind = Tok::Minus; return true;
      case '*': kind = Tok::Star; return true;
      case '/': kind = Tok::Slash; return true;
      case '%': kind = Tok::Percent; return true;
      case '^': kind = Tok::Caret; return true;
      case '#': kind = Tok::Hash; return true;
      case '(': kind = Tok::LParen; return true;
      case ')': kind = Tok::RParen; return true;
      case '{': kind = Tok::LBrace; return true;
      case '}': kind = Tok::RBrace; return true;
      case '[': kind = Tok::LBracket; return true;
      case ']': kind = Tok::RBracket; return true;
      case ';': kind = Tok::Semicolon; return true;
      case ':': kind = Tok::Colon; return true;
      case ',': kind = Tok::Comma; return true;
      case '=': kind = pair('=', Tok::Eq, Tok::Assign); return true;
      case '<': kind = pair('=', Tok::Le, Tok::Lt); return true;
      case '>': kind = pair('=', Tok::Ge, Tok::Gt); return true;
      case '~':
        kind = Tok::Ne;
        return At(m_pos++) == '=';
      case '.':
        kind = pair('.', Tok::Concat, Tok::Dot);
        if (kind == Tok::Concat) kind = pair('.', Tok::Vararg, Tok::Concat);
        return true;
      default: return false;
    }
  }

  std::string_view m_text;
  size_t m_pos = 0;
  std::vector<Token>* m_tokens = nullptr;
  std::vector<uint32_t> m_openParens;
};

struct Priority {
  int left;
  int right;
};

// Lua's binary operators, loosest first: and, or; comparisons; .. (right
// associative); + -; * / %; then the unary operators; ^ (right associative).
// 4.0 gave and and or one level, grouped from the left; the parser follows
// 4.0 and encloses what 5.1 would group otherwise.
Priority BinaryPriority(Tok kind) {
  switch (kind) {
    case Tok::Or: case Tok::And: return {1, 1};
    case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Le: case Tok::Gt: case Tok::Ge: return {3, 3};
    case Tok::Concat: return {5, 4};
    case Tok::Plus: case Tok::Minus: return {6, 6};
    case Tok::Star: case Tok::Slash: case Tok::Percent: return {7, 7};
    case Tok::Caret: return {10, 9};
    default: return {0, 0};
  }
}
constexpr int kUnaryPriority = 8;

bool IsComparison(Tok kind) { return BinaryPriority(kind).left == 3; }
bool IsAndOr(Tok kind) { return kind == Tok::And || kind == Tok::Or; }

// What an expression is, where 4.0 and 5.1 read it apart: a call gives all
// its results in 5.1 at the end of a table constructor (one in 4.0); a call
// in parentheses gives one in 5.1 (all in 4.0); a minus before a zero
// literal gives -0 in 5.1 (4.0 folded it into 0).
enum class Shape : uint8_t { Other, Call, ParenthesizedCall, Zero };

struct Expr {
  Shape shape;
  uint32_t first;  // its first and last tokens
  uint32_t last;
};

bool IsZeroLiteral(std::string_view numeral) {
  for (const char c : numeral) {
    if (c == 'e' || c == 'E') break;
    if (c != '0' && c != '.') return false;
  }
  return true;
}

struct CSyntaxError {};

// Follows the Lua 5.1 grammar over the tokens and marks the comparisons and
// `not` expressions to enclose. Any syntax error abandons the whole text.
class CParser {
 public:
  CParser(std::string_view text, std::vector<Token>& tokens) : m_text(text), m_tokens(tokens) {}

  // False when the text does not parse or needs no change.
  bool Run() {
    try {
      Block();
      Expect(Tok::Eof);
      return m_edits > 0;
    } catch (const CSyntaxError&) {
      return false;
    }
  }

 private:
  Tok Kind() const { return m_tokens[m_pos].kind; }
  Tok KindAt(size_t pos) const { return m_tokens[pos].kind; }

  bool Accept(Tok kind) {
    if (Kind() != kind) return false;
    ++m_pos;
    return true;
  }

  void Expect(Tok kind) {
    if (!Accept(kind)) throw CSyntaxError{};
  }

  // The compiler refuses nesting deeper than 200 levels, counted at least as
  // often as here, so deeper text needs no enclosures; the bound keeps the
  // recursion off the end of the stack.
  void Enter() {
    if (++m_depth > 200) throw CSyntaxError{};
  }

  bool BlockFollows() const {
    const Tok kind = Kind();
    return kind == Tok::Else || kind == Tok::Elseif || kind == Tok::End || kind == Tok::Until || kind == Tok::Eof;
  }

  void Block() {
    Enter();
    while (!BlockFollows()) {
      Statement();
      Accept(Tok::Semicolon);
    }
    --m_depth;
  }

  void Statement() {
    switch (Kind()) {
      case Tok::If: IfStatement(); return;
      case Tok::While:
        ++m_pos;
        Condition();
        DoBlock();
        return;
      case Tok::Do: DoBlock(); return;
      case Tok::For: ForStatement(); return;
      case Tok::Repeat:
        ++m_pos;
        Block();
        Expect(Tok::Until);
        Condition();
        return;
      case Tok::Function:
        ++m_pos;
        Expect(Tok::Name);
        while (Accept(Tok::Dot)) Expect(Tok::Name);
        if (Accept(Tok::Colon)) Expect(Tok::Name);
        FunctionBody();
        return;
      case Tok::Local: LocalStatement(); return;
      case Tok::Return:
        ++m_pos;
        if (!BlockFollows() && Kind() != Tok::Semicolon) KeepResults(ExpressionList());
        return;
      case Tok::Break: ++m_pos; return;
      default: ExpressionStatement(); return;
    }
  }

  void IfStatement() {
    do {
      ++m_pos;  // if or elseif
      Condition();
      Expect(Tok::Then);
      Block();
    } while (Kind() == Tok::Elseif);
    if (Accept(Tok::Else)) Block();
    Expect(Tok::End);
  }

  void DoBlock() {
    Expect(Tok::Do);
    Block();
    Expect(Tok::End);
  }

  void ForStatement() {
    ++m_pos;
    Expect(Tok::Name);
    if (Accept(Tok::Assign)) {
      Expression();
      Expect(Tok::Comma);
      Expression();
      if (Accept(Tok::Comma)) Expression();
    } else {
      while (Accept(Tok::Comma)) Expect(Tok::Name);
      Expect(Tok::In);
      const size_t first = m_pos;
      const Expr last = ExpressionList();
      // The translated `for k, v in t`: 4.0 took one value of t.
      if (IsTranslatedTraversal(first)) OneResult(last);
    }
    DoBlock();
  }

  void LocalStatement() {
    ++m_pos;
    if (Accept(Tok::Function)) {
      Expect(Tok::Name);
      FunctionBody();
      return;
    }
    do Expect(Tok::Name);
    while (Accept(Tok::Comma));
    if (Accept(Tok::Assign)) KeepResults(ExpressionList());
  }

  // A call, or an assignment to one or more targets.
  void ExpressionStatement() {
    const bool call = Suffixed({0, false}).shape == Shape::Call;
    if (Kind() != Tok::Assign && Kind() != Tok::Comma) {
      if (!call) throw CSyntaxError{};
      return;
    }
    while (Accept(Tok::Comma)) Suffixed({0, false});
    Expect(Tok::Assign);
    KeepResults(ExpressionList());
  }

  void FunctionBody() {
    Expect(Tok::LParen);
    if (Kind() != Tok::RParen) {
      do {
        if (Accept(Tok::Vararg)) break;
        Expect(Tok::Name);
      } while (Accept(Tok::Comma));
    }
    Expect(Tok::RParen);
    Block();
    Expect(Tok::End);
  }

  // The last expression of the list.
  Expr ExpressionList() {
    Expr last = Expression();
    while (Accept(Tok::Comma)) last = Expression();
    return last;
  }

  Expr Expression() { return Subexpression({0, false}); }
  void Condition() { Subexpression({0, true}); }

  bool IsTranslatedTraversal(size_t first) const {
    constexpr std::string_view kIterator = "lua40_next";
    const Token& token = m_tokens[first];
    return token.kind == Tok::Name && KindAt(first + 1) == Tok::Comma &&
           m_text.substr(token.start, token.end - token.start) == kIterator;
  }

  // Where 5.1 passes on every result of the last expression: a call in
  // parentheses loses them, so its parentheses (all of them) go.
  void KeepResults(const Expr& expr) {
    if (expr.shape != Shape::ParenthesizedCall) return;
    for (size_t open = expr.first, close = expr.last;
         KindAt(open) == Tok::LParen && m_tokens[open].partner == close; ++open, --close) {
      m_tokens[open].dropped = true;
      m_tokens[close].dropped = true;
      ++m_edits;
    }
  }

  // Where 4.0 took one value and 5.1 would take every result of a call.
  void OneResult(const Expr& expr) {
    if (expr.shape != Shape::Call) return;
    ++m_tokens[expr.first].groupOpens;
    ++m_tokens[expr.last].groupCloses;
    ++m_edits;
  }

  // Who takes the value of an expression being read: the operators binding
  // looser than `limit` lie outside it, and `tested` says whether whatever
  // takes the value beyond them only tests it for truth.
  struct Use {
    int limit;
    bool tested;
  };

  // Whether the value of the expression that ends before token `next` is
  // only tested for truth. An operator after it that binds tighter than the
  // limit takes it; of those only and/or pass a tested value on, since the
  // value of `x and y` or `x or y` is one of the two.
  bool OnlyTested(size_t next, Use use) const {
    const Tok kind = KindAt(next);
    if (BinaryPriority(kind).left > use.limit) return use.tested && IsAndOr(kind);
    return use.tested;
  }

  void EncloseUnlessTested(size_t first, Use use) {
    if (OnlyTested(m_pos, use)) return;
    ++m_edits;
    ++m_tokens[first].opens;
    ++m_tokens[m_pos - 1].closes;
  }

  Expr Subexpression(Use use) {
    Enter();
    const auto first = static_cast<uint32_t>(m_pos);
    const Tok unary = Kind();
    Shape shape = Shape::Other;
    if (unary == Tok::Not || unary == Tok::Minus || unary == Tok::Hash) {
      ++m_pos;
      // `not` only tests its operand.
      const Shape operand = Subexpression({kUnaryPriority, unary == Tok::Not}).shape;
      if (unary == Tok::Not) EncloseUnlessTested(first, use);
      if (unary == Tok::Minus && operand == Shape::Zero) {
        m_tokens[first].dropped = true;
        ++m_edits;
        shape = Shape::Zero;
      }
    } else {
      shape = Simple(use);
    }
    bool orSinceGroup = false;
    for (Priority priority = BinaryPriority(Kind()); priority.left > use.limit; priority = BinaryPriority(Kind())) {
      const Tok op = Kind();
      if (op == Tok::And && orSinceGroup) {  // 4.0: `a or b and c` is `(a or b) and c`
        ++m_tokens[first].groupOpens;
        ++m_tokens[m_pos - 1].groupCloses;
        ++m_edits;
        orSinceGroup = false;
      }
      orSinceGroup = orSinceGroup || op == Tok::Or;
      ++m_pos;
      Subexpression({priority.right, IsAndOr(op) && use.tested});
      if (IsComparison(op)) EncloseUnlessTested(first, use);
      shape = Shape::Other;
    }
    --m_depth;
    return {shape, first, static_cast<uint32_t>(m_pos - 1)};
  }

  Shape Simple(Use use) {
    const Token& token = m_tokens[m_pos];
    switch (token.kind) {
      case Tok::Number:
        ++m_pos;
        return IsZeroLiteral(m_text.substr(token.start, token.end - token.start)) ? Shape::Zero : Shape::Other;
      case Tok::String: case Tok::Nil: case Tok::True: case Tok::False: case Tok::Vararg:
        ++m_pos;
        return Shape::Other;
      case Tok::LBrace: Constructor(); return Shape::Other;
      case Tok::Function:
        ++m_pos;
        FunctionBody();
        return Shape::Other;
      default: return Suffixed(use).shape;
    }
  }

  // A name or parenthesised expression with its fields, indexes and calls.
  Expr Suffixed(Use use) {
    const auto first = static_cast<uint32_t>(m_pos);
    Shape shape = Primary(use);
    for (;;) {
      switch (Kind()) {
        case Tok::Dot:
          ++m_pos;
          Expect(Tok::Name);
          shape = Shape::Other;
          break;
        case Tok::LBracket:
          ++m_pos;
          Expression();
          Expect(Tok::RBracket);
          shape = Shape::Other;
          break;
        case Tok::Colon:
          ++m_pos;
          Expect(Tok::Name);
          Arguments();
          shape = Shape::Call;
          break;
        case Tok::LParen: case Tok::String: case Tok::LBrace:
          Arguments();
          shape = Shape::Call;
          break;
        default: return {shape, first, static_cast<uint32_t>(m_pos - 1)};
      }
    }
  }

  static bool IsSuffix(Tok kind) {
    return kind == Tok::Dot || kind == Tok::LBracket || kind == Tok::Colon || kind == Tok::LParen ||
           kind == Tok::String || kind == Tok::LBrace;
  }

  Shape Primary(Use use) {
    if (Accept(Tok::Name)) return Shape::Other;
    if (Kind() != Tok::LParen) throw CSyntaxError{};
    const size_t close = m_tokens[m_pos].partner;
    if (close == 0) throw CSyntaxError{};
    // A parenthesised value that is indexed or called is used as a value.
    const bool tested = !IsSuffix(KindAt(close + 1)) && OnlyTested(close + 1, use);
    ++m_pos;
    const Shape inner = Subexpression({0, tested}).shape;
    Expect(Tok::RParen);
    if (inner == Shape::Call || inner == Shape::ParenthesizedCall) return Shape::ParenthesizedCall;
    return inner == Shape::Zero ? Shape::Zero : Shape::Other;
  }

  void Arguments() {
    if (Kind() == Tok::String) {
      ++m_pos;
    } else if (Kind() == Tok::LBrace) {
      Constructor();
    } else {
      Expect(Tok::LParen);
      if (Kind() != Tok::RParen) KeepResults(ExpressionList());
      Expect(Tok::RParen);
    }
  }

  void Constructor() {
    Expect(Tok::LBrace);
    while (Kind() != Tok::RBrace) {
      const std::optional<Expr> item = Field();
      const bool separated = Accept(Tok::Comma) || Accept(Tok::Semicolon);
      if (item && Kind() == Tok::RBrace) OneResult(*item);
      if (!separated) break;
    }
    Expect(Tok::RBrace);
  }

  // An item of the list part, or nothing for a named field.
  std::optional<Expr> Field() {
    if (Accept(Tok::LBracket)) {
      Expression();
      Expect(Tok::RBracket);
      Expect(Tok::Assign);
    } else if (Kind() == Tok::Name && KindAt(m_pos + 1) == Tok::Assign) {
      m_pos += 2;
    } else {
      return Expression();
    }
    Expression();
    return std::nullopt;
  }

  std::string_view m_text;
  std::vector<Token>& m_tokens;
  size_t m_pos = 0;
  int m_depth = 0;
  size_t m_edits = 0;
};

std::string Enclose(const std::string& text, const std::vector<Token>& tokens) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t copied = 0;
  for (const Token& token : tokens) {
    if (token.opens == 0 && token.closes == 0 && token.groupOpens == 0 && token.groupCloses == 0 && !token.dropped) {
      continue;
    }
    out.append(text, copied, token.start - copied);
    out.append(token.groupOpens, '(');
    for (uint32_t i = 0; i < token.opens; ++i) out += kOpen;
    if (token.dropped) {
      out += ' ';
    } else {
      out.append(text, token.start, token.end - token.start);
    }
    for (uint32_t i = 0; i < token.closes; ++i) out += kClose;
    out.append(token.groupCloses, ')');
    copied = token.end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace

std::string GiveLua40TruthValues(std::string text) {
  if (text.size() >= std::numeric_limits<uint32_t>::max()) return text;
  std::vector<Token> tokens;
  if (!CLexer(text).Run(tokens) || !CParser(text, tokens).Run()) return text;
  return Enclose(text, tokens);
}
