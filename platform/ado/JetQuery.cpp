// JetQuery.cpp: parsing and running the offered SQL over tables in memory (see JetQuery.h).
#include "platform/ado/JetQuery.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vt::ado {

namespace {

// Folds ASCII letters alone, whatever the locale, so the bytes of longer UTF-8 characters pass
// through unchanged and accented letters keep their case.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Texts compared as Jet compares them (JetCompareText).
int CompareText(std::string_view a, std::string_view b)
{
    // Bytes are compared as unsigned, so those from 0x80 up come after ASCII. When one text begins
    // the other, the shorter comes first.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The first eight bytes of a text folded as CompareText folds them, the first in the highest
// byte: comparing two such numbers orders their texts as CompareText does as far as those bytes
// go (a text that ends sooner packs zero bytes there). Sorts find it once for each text, so
// that most comparisons are of two numbers.
uint64_t FoldedPrefix(std::string_view s)
{
    // For example "Ab" gives 0x6162000000000000: 'a' (0x61) shifted by 56 and 'b' (0x62) by 48,
    // with the six missing bytes left zero.
    uint64_t p = 0;
    const size_t n = std::min<size_t>(s.size(), 8);
    for (size_t i = 0; i < n; ++i)
        p |= uint64_t{static_cast<unsigned char>(Fold(s[i]))} << (56 - 8 * i);
    return p;
}

// CompareText of x and y, whose FoldedPrefix values are px and py.
int CompareTextByPrefix(std::string_view x, uint64_t px, std::string_view y, uint64_t py)
{
    // The highest differing byte decides, just as the first differing character does in
    // CompareText. A text that has ended has zero there and so sorts below any non-zero byte of
    // the other.
    if (px != py)
        return px < py ? -1 : 1;
    // Equal prefixes of texts of at most eight bytes: equal but for zero bytes at the end of
    // the longer one, which comes after.
    if (x.size() <= 8 && y.size() <= 8)
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    return CompareText(x, y);
}

// LIKE (JetLike), defined with its helpers below.
bool LikeText(std::string_view text, std::string_view pattern);

// Names and keywords match in any ASCII case. Unequal lengths are ruled out before any character
// is compared.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// Tokens.
enum class Tok { End, Word, Bracketed, String, Integer, Star, Comma, Plus, Equals, Semicolon, Other };

struct Token {
    Tok kind = Tok::End;
    std::string text; // word, name or literal text
    size_t at = 0;
};

// Splits the statement into tokens, each with its offset from 0 for error messages, which count
// from 1. A successful run ends with one End token, which lets Parser look at the current token
// without a bounds check. On failure `out` may hold the tokens found so far.
bool Tokenize(const std::string& sql, std::vector<Token>& out, JetFailure& failure)
{
    size_t i = 0;
    auto fail = [&](const std::string& why) {
        failure = {JetError::NotSupported, why};
        return false;
    };
    while (i < sql.size()) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        Token t;
        t.at = i;
        if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            t.kind = Tok::Word;
            t.text = sql.substr(i, j - i);
            i = j;
        } else if (std::isdigit(c)) {
            size_t j = i;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            // Without this test "12abc" would become the integer 12 followed by the word abc.
            // "1.5" is refused as well, since literals here are whole numbers.
            if (j < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[j])) || sql[j] == '.'))
                return fail("Syntax error in number at position " + std::to_string(i + 1) + ".");
            t.kind = Tok::Integer;
            t.text = sql.substr(i, j - i);
            i = j;
        } else if (c == '[') {
            // The name runs to the first ']' and is kept as written, so it may hold spaces or be a
            // reserved word. There is no escape for a ']' inside it.
            size_t j = sql.find(']', i + 1);
            if (j == std::string::npos)
                return fail("Missing ']' in the name at position " + std::to_string(i + 1) + ".");
            t.kind = Tok::Bracketed;
            t.text = sql.substr(i + 1, j - i - 1);
            if (t.text.empty())
                return fail("Empty name in brackets at position " + std::to_string(i + 1) + ".");
            i = j + 1;
        } else if (c == '\'') {
            std::string text;
            size_t j = i + 1;
            for (;;) {
                if (j >= sql.size())
                    return fail("Missing closing quote in the text at position " + std::to_string(i + 1) + ".");
                if (sql[j] == '\'') {
                    // A doubled quote stands for one quote inside the text, so 'it''s' gives it's;
                    // a single one ends the literal. The next character must be looked at before
                    // the loop may stop.
                    if (j + 1 < sql.size() && sql[j + 1] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql[j++];
            }
            t.kind = Tok::String;
            t.text = text;
            i = j + 1;
        } else {
            // Characters with no use in the grammar still become tokens, of kind Other. The parser
            // then refuses them with their position; a minus sign is one, so negative literals are
            // not accepted.
            t.text = std::string(1, static_cast<char>(c));
            switch (c) {
            case '*': t.kind = Tok::Star; break;
            case ',': t.kind = Tok::Comma; break;
            case '+': t.kind = Tok::Plus; break;
            case '=': t.kind = Tok::Equals; break;
            case ';': t.kind = Tok::Semicolon; break;
            default: t.kind = Tok::Other; break;
            }
            ++i;
        }
        out.push_back(std::move(t));
    }
    Token end;
    // The end token points just past the text, so an error about a statement that stops too soon
    // names that position.
    end.at = sql.size();
    out.push_back(end);
    return true;
}

} // namespace

// The parsed query.
struct JetTerm {
    // `kind` tells which member counts: `text` for Column and Text, `number` for Integer, whose
    // `text` stays empty.
    enum Kind { Column, Text, Integer } kind = Column;
    std::string text; // column name or literal text
    int64_t number = 0;
};

struct JetExpr {
    // Parser::Expr adds at least one term before it succeeds; Evaluate and KindOf rely on that
    // when they take the first without a check.
    std::vector<JetTerm> terms; // joined by +
};

struct JetSelectItem {
    JetExpr expr;
    std::string alias; // "" when none
};

// One comparison of the WHERE clause: LIKE when `like` is set, otherwise equality. A row must pass
// all the predicates of a statement, as AND is the one way to join them.
struct JetPredicate {
    JetExpr left, right;
    bool like = false;
};

struct JetOrder {
    std::string column;
    bool descending = false;
};

// With `star` set, `items` stays empty and JetRun returns the table's own columns. `where` and
// `order` are empty when the statement has no such clause.
struct JetStatement {
    bool star = false;
    std::vector<JetSelectItem> items;
    std::string table;
    std::vector<JetPredicate> where;
    std::vector<JetOrder> order;
};

namespace {

// A recursive-descent parser with one cursor, p_, over the tokens. Keyword, Punct, Name and Term
// move it only past a token they accept, so after a failed try another can be made at the same
// place. None of them accepts the End token, which keeps p_ inside the vector.
class Parser {
public:
    Parser(const std::vector<Token>& toks, JetFailure& failure) : t_(toks), failure_(failure) {}

    bool Statement(JetStatement& s)
    {
        if (!Keyword("SELECT"))
            return NotSupported("Only SELECT statements are supported");
        // A star stands alone: after it the next token must be FROM, so "SELECT *, a FROM t" is
        // refused.
        if (Peek().kind == Tok::Star) {
            ++p_;
            s.star = true;
        } else {
            do {
                JetSelectItem item;
                if (!Expr(item.expr))
                    return false;
                // An alias needs the word AS. In "SELECT a b FROM t" the b is neither a comma nor
                // FROM, and the statement is refused there.
                if (Keyword("AS")) {
                    if (!Name(item.alias))
                        return NotSupported("Expected a name after AS");
                }
                s.items.push_back(std::move(item));
            } while (Punct(Tok::Comma));
        }
        if (!Keyword("FROM"))
            return NotSupported("Expected FROM");
        if (!Name(s.table))
            return NotSupported("Expected a table name after FROM");
        if (Keyword("WHERE")) {
            do {
                JetPredicate pr;
                if (!Expr(pr.left))
                    return false;
                if (Punct(Tok::Equals))
                    pr.like = false;
                else if (Keyword("LIKE"))
                    pr.like = true;
                else
                    return NotSupported("Only = and LIKE are supported in WHERE");
                // Expr has already described its failure, so it is passed on as it is; the same
                // holds for the other calls of Expr.
                if (!Expr(pr.right))
                    return false;
                s.where.push_back(std::move(pr));
            } while (Keyword("AND"));
        }
        if (Keyword("ORDER")) {
            if (!Keyword("BY"))
                return NotSupported("Expected BY after ORDER");
            do {
                JetOrder o;
                if (!Name(o.column))
                    return NotSupported("ORDER BY takes column names only");
                // Ascending is the default, so ASC is merely stepped over and whether it was there
                // does not matter.
                if (Keyword("DESC"))
                    o.descending = true;
                else
                    Keyword("ASC");
                s.order.push_back(std::move(o));
            } while (Punct(Tok::Comma));
        }
        // One closing semicolon is optional. Anything after it is refused, so a string with a
        // second statement does not parse.
        Punct(Tok::Semicolon);
        if (Peek().kind != Tok::End)
            return NotSupported("Unexpected '" + Peek().text + "'");
        return true;
    }

private:
    const Token& Peek() const { return t_[p_]; }

    bool IsKeyword(const Token& tok, const char* word) const
    {
        return tok.kind == Tok::Word && SameName(tok.text, word);
    }

    bool Keyword(const char* word)
    {
        if (IsKeyword(Peek(), word)) {
            ++p_;
            return true;
        }
        return false;
    }

    bool Punct(Tok kind)
    {
        if (Peek().kind == kind) {
            ++p_;
            return true;
        }
        return false;
    }

    // Words that cannot be names unless bracketed. Without this list "SELECT FROM t" would take
    // FROM as a column. It also holds words the grammar does not offer, such as GROUP and OR, so
    // that they are refused rather than read as names.
    static bool Reserved(const std::string& w)
    {
        static const char* words[] = {"SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR", "NOT", "AS", "LIKE", "ASC",
                                      "DESC", "GROUP", "HAVING", "JOIN", "UNION", "INSERT", "UPDATE", "DELETE", "INTO",
                                      "DISTINCT", "TOP", "IN", "IS", "NULL", "BETWEEN", "ON"};
        for (const char* r : words)
            if (SameName(w, r))
                return true;
        return false;
    }

    // Takes a table, column or alias name. It reports nothing on failure: the callers do that, as
    // they know what was expected. [Order] is accepted where the bare word ORDER is not.
    bool Name(std::string& out)
    {
        const Token& tok = Peek();
        if (tok.kind == Tok::Bracketed || (tok.kind == Tok::Word && !Reserved(tok.text))) {
            out = tok.text;
            ++p_;
            return true;
        }
        return false;
    }

    bool Term(JetTerm& term)
    {
        const Token& tok = Peek();
        if (tok.kind == Tok::String) {
            term.kind = JetTerm::Text;
            term.text = tok.text;
            ++p_;
            return true;
        }
        if (tok.kind == Tok::Integer) {
            term.kind = JetTerm::Integer;
            // More than ten digits are refused before the conversion, so the value always fits in
            // 64 bits. 2147483647 passes and 2147483648 does not; eleven digits are refused even
            // when the first ones are zeros.
            if (tok.text.size() > 10 || std::strtoll(tok.text.c_str(), nullptr, 10) > 2147483647LL)
                return NotSupported("Integer literal out of range: " + tok.text);
            term.number = std::strtoll(tok.text.c_str(), nullptr, 10);
            ++p_;
            return true;
        }
        // Tried last, because a refused name leaves the cursor where it was and the messages below
        // can still show the offending token.
        if (Name(term.text)) {
            term.kind = JetTerm::Column;
            return true;
        }
        if (tok.kind == Tok::End)
            return NotSupported("Unexpected end of the statement");
        return NotSupported("Unexpected '" + tok.text + "'");
    }

    // Reads terms joined by + and needs one after each +, so "a +" fails in Term at whatever
    // follows.
    bool Expr(JetExpr& e)
    {
        do {
            JetTerm term;
            if (!Term(term))
                return false;
            e.terms.push_back(std::move(term));
        } while (Punct(Tok::Plus));
        return true;
    }

    // Records the failure at the current token, with positions counted from 1, and answers false
    // so that callers can return it directly. A failure already recorded is kept, so the first and
    // most exact message is the one reported.
    bool NotSupported(const std::string& why)
    {
        if (failure_.error == JetError::None) {
            size_t at = Peek().at + 1;
            failure_ = {JetError::NotSupported,
                        "The statement is not supported: " + why + " (at position " + std::to_string(at) + ")."};
        }
        return false;
    }

    // Held by reference: the token vector must outlive the parser, as it does in JetParse.
    const std::vector<Token>& t_;
    JetFailure& failure_;
    size_t p_ = 0;
};

// Running.
struct Bound {
    const JetTableData& table;
    // The index of the first column with this name in any ASCII case, or -1. If two columns differ
    // only in case, the earlier one is found.
    int Column(const std::string& name) const
    {
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (SameName(table.columns[i].name, name))
                return static_cast<int>(i);
        return -1;
    }
};

// Must pass before Compile or KindOf sees the expression: Compile would take an unknown column
// (-1) for a literal, and KindOf uses the index unchecked.
bool CheckColumns(const JetExpr& e, const Bound& b, JetFailure& failure)
{
    for (const JetTerm& t : e.terms) {
        if (t.kind == JetTerm::Column && b.Column(t.text) < 0) {
            failure = {JetError::NoColumn, "Unknown column '" + t.text + "' in table '" + b.table.name + "'."};
            return false;
        }
    }
    return true;
}

JetValue Literal(const JetTerm& t)
{
    return t.kind == JetTerm::Text ? JetValue::MakeText(t.text) : JetValue::MakeI4(t.number);
}

// An expression bound to the table: each term a column index or a literal value, so that a
// row is evaluated without looking names up or copying its cells.
struct Operand {
    // A column index of 0 or more selects the row's cell; -1 means that `literal` holds the value.
    int column = -1;
    JetValue literal;
};

struct Compiled {
    std::vector<Operand> ops;
};

// Resolves the names once for the whole run. The column indexes hold only for the table in `b`,
// and its columns must have passed CheckColumns.
Compiled Compile(const JetExpr& e, const Bound& b)
{
    Compiled c;
    for (const JetTerm& t : e.terms) {
        Operand o;
        if (t.kind == JetTerm::Column)
            o.column = b.Column(t.text);
        else
            o.literal = Literal(t);
        c.ops.push_back(std::move(o));
    }
    return c;
}

// The expression's value for row `row`: the row's own cell or the literal for a single term,
// else the joined value built in `scratch`; false (with `failure`) for unlike types.
bool Evaluate(const Compiled& c, const JetRows& rows, size_t row, JetCell& out, JetValue& scratch, JetFailure& failure)
{
    // Gives one operand as a cell, from the row or from the compiled literal, so both are handled
    // alike below.
    auto at = [&](const Operand& o) {
        return o.column >= 0 ? rows.Cell(row, static_cast<size_t>(o.column)) : JetCell::Of(o.literal);
    };
    // A lone column or literal needs no joining, so `scratch` is left untouched.
    if (c.ops.size() == 1) {
        out = at(c.ops[0]);
        return true;
    }
    // Terms are joined from left to right. Once the running value is NULL it stays NULL, whatever
    // the kinds of the terms after it; a text and a number that meet before any NULL are a
    // failure. `out` is made from `scratch`, so callers keep `scratch` alive while they use it.
    scratch = at(c.ops[0]).Value();
    for (size_t k = 1; k < c.ops.size(); ++k) {
        const JetCell v = at(c.ops[k]);
        if (scratch.kind == JetValue::Null || v.kind == JetValue::Null) {
            scratch = JetValue::MakeNull();
        } else if (scratch.kind == JetValue::Text && v.kind == JetValue::Text) {
            scratch.s += v.s;
        } else if (scratch.IsNumber() && v.IsNumber()) {
            if (scratch.kind == JetValue::R8 || v.kind == JetValue::R8) {
                scratch = JetValue::MakeR8(scratch.Number() + v.Number());
            } else {
                // The sum is made in 64 bits and checked against the 32-bit range: 2147483647 + 1
                // becomes the R8 value 2147483648, and later terms are then added as R8.
                int64_t sum = scratch.i + v.i;
                scratch = (sum > 2147483647LL || sum < -2147483648LL) ? JetValue::MakeR8(static_cast<double>(sum))
                                                                      : JetValue::MakeI4(sum);
            }
        } else {
            failure = {JetError::TypeMismatch, "Data type mismatch: a text and a number joined with +."};
            return false;
        }
    }
    out = JetCell::Of(scratch);
    return true;
}

std::string AsText(const JetCell& v)
{
    // Text form of a value for LIKE. R8 values are written with up to 15 significant digits, so
    // 2.0 gives "2" and 0.1 + 0.2 gives "0.3". Matches handles NULL before it calls this.
    if (v.kind == JetValue::Text)
        return std::string(v.s);
    if (v.kind == JetValue::R8) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v.d);
        return buf;
    }
    return std::to_string(v.i);
}

struct CompiledPredicate {
    Compiled left, right;
    bool like = false;
};

// NULL compared with anything is unknown (the row is not taken).
bool Matches(const CompiledPredicate& p, const JetRows& rows, size_t row, bool& match, JetFailure& failure)
{
    // The answer tells whether the test could be made, and `match` tells its outcome. An unknown
    // result from a NULL is therefore true with `match` false, not a failure.
    JetValue ls, rs;
    JetCell l, r;
    if (!Evaluate(p.left, rows, row, l, ls, failure) || !Evaluate(p.right, rows, row, r, rs, failure))
        return false;
    match = false;
    if (l.kind == JetValue::Null || r.kind == JetValue::Null)
        return true;
    if (p.like) {
        // Two texts are matched in place without copies. Otherwise both sides are put into text
        // first, so the number 12 is LIKE '1%'.
        match = (l.kind == JetValue::Text && r.kind == JetValue::Text) ? LikeText(l.s, r.s) : LikeText(AsText(l), AsText(r));
        return true;
    }
    // Equality ignores ASCII case, and texts of unequal length cannot be equal. Unlike LIKE, it
    // does not turn a number into text: a text against a number ends the query with a type
    // mismatch.
    if (l.kind == JetValue::Text && r.kind == JetValue::Text) {
        match = l.s.size() == r.s.size() && CompareText(l.s, r.s) == 0;
    } else if (l.IsNumber() && r.IsNumber()) {
        match = l.Number() == r.Number();
    } else {
        failure = {JetError::TypeMismatch, "Data type mismatch in criteria expression."};
        return false;
    }
    return true;
}

// The rows that can pass `p` when it compares a text column with a text literal, in stored
// order, from the table's index (`first` to `last`); false when the predicate is of another
// form or the table's budget has no room for the index.
bool IndexedRows(const JetTableData& table, const CompiledPredicate& p, const uint32_t*& first, const uint32_t*& last)
{
    // An index serves only an equality with a single term on each side; LIKE and joined terms go
    // to the full scan.
    if (p.like || p.left.ops.size() != 1 || p.right.ops.size() != 1)
        return false;
    const Operand* column = &p.left.ops[0];
    const Operand* literal = &p.right.ops[0];
    // The literal may stand on either side, so 'x' = Name is served as Name = 'x' is.
    if (column->column < 0)
        std::swap(column, literal);
    // Two columns or two literals are turned away here. The column must be of text kind too: a
    // number column against a text must reach the scan, where Matches reports the mismatch,
    // instead of quietly finding nothing.
    if (column->column < 0 || literal->column >= 0 || literal->literal.kind != JetValue::Text ||
        table.columns[static_cast<size_t>(column->column)].kind != JetValue::Text)
        return false;
    const size_t c = static_cast<size_t>(column->column);
    const JetRows& rows = table.rows;
    const std::vector<uint32_t>* index = nullptr;
    {
        // The lock covers both the search and the building, so threads that query the same table
        // at once build a column's index one time and do not see it half made.
        std::lock_guard<std::mutex> lock(table.indexLock);
        auto it = table.textIndex.find(c);
        if (it == table.textIndex.end()) {
            // NULLs match nothing and are left out.
            size_t texts = 0;
            // The texts are counted first so that the index can be charged before it is allocated.
            // For 1000 texts the charge is 1000 * 4 + 64 = 4064 bytes.
            for (size_t r = 0; r < rows.size(); ++r)
                texts += rows.Cell(r, c).kind == JetValue::Text ? 1 : 0;
            const size_t kMapEntry = 64; // the map's node, about
            // A refusal here does not fail the query: JetRun reads all the rows instead and finds
            // the same ones.
            if (!table.charge.Add(table.budget, texts * sizeof(uint32_t) + kMapEntry))
                return false;
            // Each text is found in its column once and sorted with its folded prefix and its
            // row number (looking it up again at every comparison was most of the index's
            // cost).
            struct Keyed {
                uint64_t prefix;
                std::string_view text;
                uint32_t row;
            };
            std::vector<Keyed> keyed;
            keyed.reserve(texts);
            for (size_t r = 0; r < rows.size(); ++r) {
                const JetCell cell = rows.Cell(r, c);
                if (cell.kind == JetValue::Text)
                    keyed.push_back({FoldedPrefix(cell.s), cell.s, static_cast<uint32_t>(r)});
            }
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
                const int order = CompareTextByPrefix(x.text, x.prefix, y.text, y.prefix);
                // Equal texts are ordered by row number. That keeps any range of equal texts in
                // stored order, the order in which a scan would find them.
                return order != 0 ? order < 0 : x.row < y.row;
            });
            std::vector<uint32_t> built;
            built.reserve(texts);
            for (const Keyed& k : keyed)
                built.push_back(k.row);
            it = table.textIndex.emplace(c, std::move(built)).first;
        }
        // The pointer is used after the lock is released. Adding another column's index does not
        // move this map entry, and an index is not changed here once it is built.
        index = &it->second;
    }
    const std::string_view wanted = literal->literal.s;
    // equal_range passes a row number and the wanted text in either order, so the helper accepts
    // both and looks up the text of a row number. The comparison must agree with the sort above.
    // With Pear, apple, PEAR in rows 0, 1, 2 the index is 1, 0, 2, and 'pear' selects rows 0 and
    // 2.
    auto range = std::equal_range(index->begin(), index->end(), wanted, [&](const auto& a, const auto& b) {
        auto text = [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>)
                return v;
            else
                return rows.Cell(v, c).s;
        };
        return CompareText(text(a), text(b)) < 0;
    });
    // The range is half open; when no row has the text, `first` equals `last` and JetRun takes no
    // rows.
    first = index->data() + (range.first - index->begin());
    last = index->data() + (range.second - index->begin());
    return true;
}

int CompareForOrder(const JetCell& a, const JetCell& b)
{
    // NULL sorts before any value: NULL against a value gives 0 - 1 = -1, and two NULLs give 0. A
    // descending order therefore puts them last.
    if (a.kind == JetValue::Null || b.kind == JetValue::Null)
        return (a.kind == JetValue::Null ? 0 : 1) - (b.kind == JetValue::Null ? 0 : 1);
    if (a.kind == JetValue::Text && b.kind == JetValue::Text)
        return CompareText(a.s, b.s);
    if (a.IsNumber() && b.IsNumber())
        return a.Number() < b.Number() ? -1 : a.Number() > b.Number() ? 1 : 0;
    // A column holds one kind; numbers before texts keeps any mixture ordered.
    return a.IsNumber() ? -1 : 1;
}

JetValue::Kind KindOf(const JetExpr& e, const Bound& b)
{
    // Decided from the statement and the table's columns without looking at a row, so a result
    // with no rows has its field kinds too.
    const JetTerm& t = e.terms.front();
    JetValue::Kind k = t.kind == JetTerm::Column ? b.table.columns[static_cast<size_t>(b.Column(t.text))].kind
                       : t.kind == JetTerm::Text ? JetValue::Text
                                                 : JetValue::I4;
    return e.terms.size() > 1 && k != JetValue::Text ? JetValue::I4 : k;
}

} // namespace

// Counts capacities rather than lengths, as that is the memory held. The text indexes are not in
// this figure; IndexedRows charges each one when it builds it.
size_t JetTableData::Bytes() const
{
    size_t n = sizeof(JetTableData) + name.capacity() + rows.Bytes() + columns.capacity() * sizeof(JetColumnInfo);
    for (const JetColumnInfo& c : columns)
        n += c.name.capacity();
    return n;
}

int JetCompareText(const std::string& a, const std::string& b)
{
    return CompareText(a, b);
}

namespace {

// Length of the UTF-8 character starting at s[i].
size_t CharLength(std::string_view s, size_t i)
{
    // The length is read from the lead byte: below 0x80 it is one byte, 0xC3 starts two and 0xE2
    // three. It is cut to what is left of the text, so a character broken off at the end is not
    // read past it.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// Matches the text from ti against the pattern from pi, one UTF-8 character at a time. Ordinary
// characters advance both positions in the loop; a % that is not last calls the method again for
// each place where the rest might start.
bool LikeAt(std::string_view t, size_t ti, std::string_view p, size_t pi)
{
    while (pi < p.size()) {
        char pc = p[pi];
        if (pc == '%') {
            // A run of % means the same as one, and skipping it whole avoids a level of recursion
            // for each.
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            // Steps by whole characters, so the rest of the pattern is not tried in the middle of
            // one. For "abc" and "a%c" it fails at "bc" and succeeds at "c". At the end of the
            // text the step of 1 ends the loop.
            for (size_t k = ti; k <= t.size(); k += (k < t.size() ? CharLength(t, k) : 1))
                if (LikeAt(t, k, p, pi))
                    return true;
            return false;
        }
        if (ti >= t.size())
            return false;
        if (pc == '_') {
            // An underscore takes one character, not one byte, so it also covers an accented
            // letter stored in two bytes.
            ti += CharLength(t, ti);
            pi += CharLength(p, pi);
            continue;
        }
        size_t len = CharLength(p, pi);
        // Equal lengths are required before the bytes are compared, so the loop below stays inside
        // both texts.
        if (CharLength(t, ti) != len)
            return false;
        for (size_t k = 0; k < len; ++k)
            if (Fold(t[ti + k]) != Fold(p[pi + k]))
                return false;
        ti += len;
        pi += len;
    }
    // The pattern must use up the whole text: "ab" does not match "abc", while "ab%" does.
    return ti == t.size();
}

bool LikeText(std::string_view text, std::string_view pattern)
{
    return LikeAt(text, 0, pattern, 0);
}

} // namespace

bool JetLike(const std::string& text, const std::string& pattern)
{
    return LikeText(text, pattern);
}

// Tokenizes the whole statement before parsing it. `failure` should hold JetError::None on entry,
// because the parser does not replace a failure that is already there.
std::shared_ptr<const JetStatement> JetParse(const std::string& sql, JetFailure& failure)
{
    std::vector<Token> toks;
    if (!Tokenize(sql, toks, failure)) {
        // The parser puts these words before its own messages; adding them here gives tokenizer
        // failures the same form.
        failure.description = "The statement is not supported: " + failure.description;
        return nullptr;
    }
    auto s = std::make_shared<JetStatement>();
    Parser parser(toks, failure);
    if (!parser.Statement(*s))
        return nullptr;
    return s;
}

// Gathers the columns named anywhere in the statement, so that the source can be asked for those
// alone. A name used twice is listed once, in its first spelling: SELECT Name FROM T WHERE name =
// 'x' ORDER BY ID gives Name and ID. With a star `names` stays empty and `all` is set.
JetColumnsWanted JetColumnsOf(const JetStatement& s)
{
    JetColumnsWanted wanted;
    wanted.all = s.star;
    if (s.star)
        return wanted;
    auto add = [&](const std::string& name) {
        for (const std::string& had : wanted.names)
            if (SameName(had, name))
                return;
        wanted.names.push_back(name);
    };
    auto addExpr = [&](const JetExpr& e) {
        for (const JetTerm& t : e.terms)
            if (t.kind == JetTerm::Column)
                add(t.text);
    };
    for (const JetSelectItem& item : s.items)
        addExpr(item.expr);
    for (const JetPredicate& p : s.where) {
        addExpr(p.left);
        addExpr(p.right);
    }
    for (const JetOrder& o : s.order)
        add(o.column);
    return wanted;
}

// Gets the table, checks all names, filters the rows, sorts their numbers, and builds the result
// last. Up to that point it handles row numbers rather than copied rows.
bool JetRun(const JetStatement& s, JetTableSource& source, JetResult& result, JetFailure& failure)
{
    std::shared_ptr<const JetTableData> table = source.TableWithColumns(s.table, JetColumnsOf(s), failure);
    if (!table)
        return false;
    Bound b{*table};
    // Names are checked before any row is read, so an unknown column is an error even when the
    // table is empty or no row would match.
    for (const JetSelectItem& item : s.items)
        if (!CheckColumns(item.expr, b, failure))
            return false;
    for (const JetPredicate& p : s.where)
        if (!CheckColumns(p.left, b, failure) || !CheckColumns(p.right, b, failure))
            return false;
    std::vector<int> orderColumns;
    for (const JetOrder& o : s.order) {
        // Looked up among the table's columns, not the aliases of the SELECT list, so ordering by
        // an alias fails unless the table has a column of that name.
        int c = b.Column(o.column);
        if (c < 0) {
            failure = {JetError::NoColumn, "Unknown column '" + o.column + "' in table '" + table->name + "'."};
            return false;
        }
        orderColumns.push_back(c);
    }

    std::vector<CompiledPredicate> where;
    for (const JetPredicate& p : s.where)
        where.push_back({Compile(p.left, b), Compile(p.right, b), p.like});

    // Rows that pass the WHERE, in stored order, then sorted (stable: ties keep that order).
    const JetRows& rows = table->rows;
    // Row numbers are kept in 32 bits here and in the index, so this must come before IndexedRows,
    // which narrows them without a check.
    if (rows.size() > UINT32_MAX) {
        failure = {JetError::NotSupported, "The table '" + table->name + "' has too many rows."};
        return false;
    }
    std::vector<uint32_t> taken;
    // Answers false only when a predicate fails to evaluate; a row that does not match is left out
    // and answers true. Predicates run in the order written and stop at the first that does not
    // match, so a later one cannot raise a type mismatch for that row.
    auto consider = [&](size_t row) {
        for (const CompiledPredicate& p : where) {
            bool match = false;
            if (!Matches(p, rows, row, match, failure))
                return false;
            if (!match)
                return true;
        }
        taken.push_back(static_cast<uint32_t>(row));
        return true;
    };
    const uint32_t* first = nullptr;
    const uint32_t* last = nullptr;
    // The index is tried for the first predicate alone. `consider` tests that predicate again
    // along with the others, so both branches apply the same rules, and both visit the rows in
    // stored order.
    if (!where.empty() && IndexedRows(*table, where[0], first, last)) {
        for (const uint32_t* r = first; r != last; ++r)
            if (!consider(*r))
                return false;
    } else {
        for (size_t r = 0; r < rows.size(); ++r)
            if (!consider(r))
                return false;
    }
    if (!s.order.empty()) {
        // The order's cells (and the folded prefixes of their texts) are found once for each
        // row taken, then sorted with it.
        const size_t width = s.order.size();
        // One flat array with `width` cells for each row: key k of the i-th taken row is at i *
        // width + k, so with two keys the second key of the third row is at 5.
        std::vector<JetCell> keys(taken.size() * width);
        std::vector<uint64_t> prefixes(keys.size());
        for (size_t i = 0; i < taken.size(); ++i)
            for (size_t k = 0; k < width; ++k) {
                JetCell& key = keys[i * width + k];
                key = rows.Cell(taken[i], static_cast<size_t>(orderColumns[k]));
                if (key.kind == JetValue::Text)
                    prefixes[i * width + k] = FoldedPrefix(key.s);
            }
        // Positions in `taken` are sorted instead of the row numbers themselves, because a
        // position is what finds a row's keys, which stay where they are.
        std::vector<uint32_t> at(taken.size());
        for (size_t i = 0; i < at.size(); ++i)
            at[i] = static_cast<uint32_t>(i);
        std::stable_sort(at.begin(), at.end(), [&](uint32_t x, uint32_t y) {
            for (size_t k = 0; k < width; ++k) {
                const JetCell& a = keys[x * width + k];
                const JetCell& b = keys[y * width + k];
                const int c = a.kind == JetValue::Text && b.kind == JetValue::Text
                                  ? CompareTextByPrefix(a.s, prefixes[x * width + k], b.s, prefixes[y * width + k])
                                  : CompareForOrder(a, b);
                if (c != 0)
                    return s.order[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        // Turns the sorted positions back into row numbers: with rows 4, 7, 9 taken and positions
        // 2, 0, 1, the order becomes 9, 4, 7.
        std::vector<uint32_t> sorted(taken.size());
        for (size_t i = 0; i < at.size(); ++i)
            sorted[i] = taken[at[i]];
        taken = std::move(sorted);
    }

    // What the result keeps is charged to the file's budget for as long as it lives.
    result = JetResult();
    // Add answers true when the table has no budget, so budget is not null where its refusal text
    // is read. The result is emptied first, so the caller gets no partial rows along with the
    // failure.
    auto charge = [&](size_t bytes) {
        if (result.charge.Add(table->budget, bytes))
            return true;
        result = JetResult();
        failure = {JetError::Unreadable, table->budget->Refusal()};
        return false;
    };
    if (s.star) {
        // Spare capacity is dropped before the charge, which counts capacity because shrinking is
        // only a request to the library.
        taken.shrink_to_fit();
        if (!charge(taken.capacity() * sizeof(uint32_t)))
            return false;
        // A star result copies no cells: it holds the row numbers and shares the table, which
        // lives on with it. The columns must be copied before `table` is moved away.
        result.fields = table->columns;
        result.tableRows = std::move(taken);
        result.table = std::move(table);
        return true;
    }
    // Items with neither an alias nor a plain column get numbered names, and only they use up a
    // number: SELECT a, 'x', 1 gives a, Expr1000 and Expr1001. A plain column takes the table's
    // spelling of its name, not the query's.
    int unnamed = 1000;
    for (const JetSelectItem& item : s.items) {
        JetColumnInfo info;
        if (!item.alias.empty())
            info.name = item.alias;
        else if (item.expr.terms.size() == 1 && item.expr.terms[0].kind == JetTerm::Column)
            info.name = table->columns[static_cast<size_t>(b.Column(item.expr.terms[0].text))].name;
        else
            info.name = "Expr" + std::to_string(unnamed++);
        info.kind = KindOf(item.expr, b);
        result.fields.push_back(info);
    }
    std::vector<Compiled> items;
    for (const JetSelectItem& item : s.items)
        items.push_back(Compile(item.expr, b));
    result.rows.SetWidth(items.size());
    std::vector<JetValue> out(items.size());
    for (uint32_t row : taken) {
        for (size_t k = 0; k < items.size(); ++k) {
            // A joined value lives in `scratch`, which ends with this pass of the loop, so
            // v.Value() takes the value out before then.
            JetValue scratch;
            JetCell v;
            if (!Evaluate(items[k], rows, row, v, scratch, failure)) {
                result = JetResult();
                return false;
            }
            out[k] = v.Value();
        }
        result.rows.push_back(out);
    }
    // Shrunk first, so that the charge is for what the result keeps. Its size depends on the
    // values built, so it is charged once they are all there.
    result.rows.Shrink();
    return charge(result.rows.Bytes());
}

} // namespace vt::ado
