// JetQuery.h: the SQL the data-access stand-in runs, over tables held in memory, with the Jet
// engine's rules for comparing, sorting and joining texts.
//
// Offered: SELECT * or a list of expressions with optional AS aliases; an expression is a
// column (bare or in brackets), a text literal ('...' with '' inside), an integer literal, or
// such terms joined by +; FROM one table; WHERE predicates (=, LIKE) joined by AND; ORDER BY
// columns with ASC or DESC. Keywords, table and column names are matched without case.
// Anything else is refused as not supported. This is the pure part: no file, no COM.
//
// Jet's rules: text =, LIKE and ORDER BY ignore (ASCII) case, texts otherwise order by code
// point; LIKE takes "%" (any run) and "_" (one character); NULL matches nothing, sorts first
// (last with DESC), and text + NULL is NULL; without ORDER BY rows come in stored order, and
// ORDER BY keeps stored order among ties. Integer literals are VT_I4.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace vt::ado {

// One value of a cell or an expression.
struct JetValue {
    enum Kind { Null, Bool, I2, I4, R8, Text };
    Kind kind = Null;
    int64_t i = 0; // Bool (-1 or 0), I2, I4
    double d = 0;  // R8
    std::string s; // Text, UTF-8

    static JetValue MakeNull() { return {}; }
    static JetValue MakeBool(bool b) { JetValue v; v.kind = Bool; v.i = b ? -1 : 0; return v; }
    static JetValue MakeI2(int64_t x) { JetValue v; v.kind = I2; v.i = x; return v; }
    static JetValue MakeI4(int64_t x) { JetValue v; v.kind = I4; v.i = x; return v; }
    static JetValue MakeR8(double x) { JetValue v; v.kind = R8; v.d = x; return v; }
    static JetValue MakeText(std::string t) { JetValue v; v.kind = Text; v.s = std::move(t); return v; }
    bool IsNumber() const { return kind == Bool || kind == I2 || kind == I4 || kind == R8; }
    double Number() const { return kind == R8 ? d : static_cast<double>(i); }
};

struct JetColumnInfo {
    std::string name;
    JetValue::Kind kind = JetValue::Text;
};

// A table read whole, rows in stored order.
struct JetTableData {
    std::string name;
    std::vector<JetColumnInfo> columns;
    std::vector<std::vector<JetValue>> rows;

    // Row numbers by the case-folded text of a column, made the first time a query compares
    // that column with a text (WHERE column = 'text'), so that the queries of one connection
    // do not each scan the whole table.
    mutable std::mutex indexLock;
    mutable std::map<size_t, std::unordered_map<std::string, std::vector<size_t>>> textIndex;
};

// Texts compared as Jet compares them: ASCII letters folded to lower case, then by code point.
int JetCompareText(const std::string& a, const std::string& b);
// LIKE with "%" and "_", without case.
bool JetLike(const std::string& text, const std::string& pattern);

// The outcome of running a query: the field names and rows, or an error. A select list's
// rows are made by the query (`rows`); SELECT * hands out the table's own rows in result
// order (`tableRows`, kept alive by `table`), so that no row is copied. Read them through
// RowCount and Row.
struct JetResult {
    std::vector<JetColumnInfo> fields;
    std::vector<std::vector<JetValue>> rows;
    std::shared_ptr<const JetTableData> table;
    std::vector<const std::vector<JetValue>*> tableRows;

    size_t RowCount() const { return table ? tableRows.size() : rows.size(); }
    const std::vector<JetValue>& Row(size_t i) const { return table ? *tableRows[i] : rows[i]; }
};

enum class JetError { None, NotSupported, NoTable, NoColumn, TypeMismatch };

struct JetFailure {
    JetError error = JetError::None;
    std::string description;
};

// Finds a table by name (any case); null when there is none.
class JetTableSource {
public:
    virtual ~JetTableSource() = default;
    // Answers the table, or null with `failure` filled (no table, unreadable ...).
    virtual std::shared_ptr<const JetTableData> Table(const std::string& name, JetFailure& failure) = 0;
};

struct JetStatement; // a parsed query

// Parses `sql`; null with `failure` (NotSupported) for anything outside what is offered.
std::shared_ptr<const JetStatement> JetParse(const std::string& sql, JetFailure& failure);
// Runs a parsed query; false with `failure` for a missing table or column or unlike types.
bool JetRun(const JetStatement& statement, JetTableSource& source, JetResult& result, JetFailure& failure);

} // namespace vt::ado
