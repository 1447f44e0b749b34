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
// ORDER BY keeps stored order among ties. Integer literals are VT_I4. The source is asked for
// the columns the query names only (every column for SELECT *).
#pragma once

#include "platform/ado/JetMemoryBudget.h"
#include "platform/ado/JetRows.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vt::ado {

struct JetColumnInfo {
    std::string name;
    JetValue::Kind kind = JetValue::Text;
};

// A table's rows in stored order, with the columns it was read with (a table read from a file
// holds the columns the queries asked for, in the file's order).
struct JetTableData {
    std::string name;
    std::vector<JetColumnInfo> columns;
    JetRows rows;

    // The budget of the file the table was read from (null: a table built by hand, no limit),
    // and what the table keeps charged to it: its rows and its indexes.
    std::shared_ptr<JetMemoryBudget> budget;
    mutable JetMemoryCharge charge;

    // The rows whose text in a column is not NULL, ordered by that text as Jet compares it
    // (case folded) and then by row number: made the first time a query compares the column
    // with a text (WHERE column = 'text'), so that the queries of one connection do not each
    // scan the whole table. Four bytes a row; left unmade (the query scans) when the budget
    // has no room for it.
    mutable std::mutex indexLock;
    mutable std::map<size_t, std::vector<uint32_t>> textIndex;

    // The bytes the table holds: its rows and column names, without its indexes.
    size_t Bytes() const;
};

// Texts compared as Jet compares them: ASCII letters folded to lower case, then by code point.
int JetCompareText(const std::string& a, const std::string& b);
// LIKE with "%" and "_", without case.
bool JetLike(const std::string& text, const std::string& pattern);

// The outcome of running a query: the field names and rows, or an error. A select list's
// rows are made by the query (`rows`, kept compact as a table's are); SELECT * hands out the
// table's own rows in result order (`tableRows`, row numbers in the table kept alive by
// `table`), so that no row is copied. Read them through RowCount and Value (or Row, a copy).
// What a result keeps is charged to its table's budget while the result lives.
struct JetResult {
    std::vector<JetColumnInfo> fields;
    JetRows rows;
    std::shared_ptr<const JetTableData> table;
    std::vector<uint32_t> tableRows;
    JetMemoryCharge charge;

    size_t RowCount() const { return table ? tableRows.size() : rows.size(); }
    JetValue Value(size_t i, size_t field) const { return table ? table->rows.Cell(tableRows[i], field).Value() : rows.Cell(i, field).Value(); }
    // The cell seen in place (a text's bytes stay where the result or its table keeps them).
    JetCell Cell(size_t i, size_t field) const { return table ? table->rows.Cell(tableRows[i], field) : rows.Cell(i, field); }
    std::vector<JetValue> Row(size_t i) const { return table ? std::vector<JetValue>(table->rows[tableRows[i]]) : std::vector<JetValue>(rows[i]); }
};

// Unreadable: the table could not be read from its file (the file is damaged).
// Unreadable also when what the query would keep passes its file's memory budget (a file that
// costs that much is not one the data-access layer reads).
enum class JetError { None, NotSupported, NoTable, NoColumn, TypeMismatch, Unreadable };

struct JetFailure {
    JetError error = JetError::None;
    std::string description;
};

// What a query reads of its table: every column (SELECT *), or the columns it names (any case;
// a name the table lacks is left for the query to report).
struct JetColumnsWanted {
    bool all = true;
    std::vector<std::string> names;
};

// Finds a table by name (any case); null when there is none.
class JetTableSource {
public:
    virtual ~JetTableSource() = default;
    // Answers the table with all its columns, or null with `failure` filled (no table,
    // unreadable ...).
    virtual std::shared_ptr<const JetTableData> Table(const std::string& name, JetFailure& failure) = 0;
    // Answers the table with at least the columns `wanted` (a source that reads tables from a
    // file reads only those); by default the whole table.
    virtual std::shared_ptr<const JetTableData> TableWithColumns(const std::string& name, const JetColumnsWanted& wanted,
                                                                 JetFailure& failure)
    {
        (void)wanted;
        return Table(name, failure);
    }
};

struct JetStatement; // a parsed query

// The columns a parsed query reads of its table.
JetColumnsWanted JetColumnsOf(const JetStatement& statement);

// Parses `sql`; null with `failure` (NotSupported) for anything outside what is offered.
std::shared_ptr<const JetStatement> JetParse(const std::string& sql, JetFailure& failure);
// Runs a parsed query; false with `failure` for a missing table or column or unlike types.
bool JetRun(const JetStatement& statement, JetTableSource& source, JetResult& result, JetFailure& failure);

} // namespace vt::ado
