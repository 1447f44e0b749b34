// ConnectionString.h: the connection strings the data-access stand-in accepts.
//
// "key=value" pairs separated by ";"; keys without case and with blanks around them ignored;
// a value plain (trimmed) or quoted with ' or " (a doubled quote inside stands for one), so
// that a path holding ";" or quotes can be given whole. Provider must be
// "Microsoft.Jet.OLEDB.4.0" (any case); Data Source is required; any other key is refused.
#pragma once

#include <string>

namespace vt::ado {

struct ConnectionSettings {
    std::string provider;
    std::string dataSource;
};

enum class ConnectionStringError { None, Syntax, UnknownKey, Provider, NoDataSource };

// Parses `text`; on failure answers the error and a description naming the offending part.
ConnectionStringError ParseConnectionString(const std::string& text, ConnectionSettings& out, std::string& description);

// A value quoted for a connection string: in double quotes, inner double quotes doubled.
std::string QuoteConnectionValue(const std::string& value);

} // namespace vt::ado
