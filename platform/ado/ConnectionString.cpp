// ConnectionString.cpp: parsing connection strings (see ConnectionString.h).
#include "platform/ado/ConnectionString.h"

#include "platform/ado/JetQuery.h"

#include <cctype>

namespace vt::ado {

namespace {

// Turns a connection string of key=value parts separated by semicolons into a provider and a data
// source, and quotes values so that they can be put into such a string. The parser walks the text
// once, trimming keys and unquoted values, and checks the provider and source only after the whole
// text has been read.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// The length test keeps texts of different length apart, whatever JetCompareText makes of them.
bool Same(const std::string& a, const char* b)
{
    std::string t(b);
    return a.size() == t.size() && JetCompareText(a, t) == 0;
}

} // namespace

// Writes out only on success; on failure description says what was wrong.
ConnectionStringError ParseConnectionString(const std::string& text, ConnectionSettings& out, std::string& description)
{
    ConnectionSettings result;
    bool haveProvider = false, haveSource = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find('=', i);
        size_t semi = text.find(';', i);
        // No '=' comes before the next ';' or the end. Blank parts, as in "a=1;;" or after a last
        // semicolon, are skipped; other text is an error.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            std::string rest = Trim(text.substr(i, semi == std::string::npos ? std::string::npos : semi - i));
            if (!rest.empty()) {
                description = "Connection string: '" + rest + "' has no value.";
                return ConnectionStringError::Syntax;
            }
            if (semi == std::string::npos)
                break;
            i = semi + 1;
            continue;
        }
        std::string key = Trim(text.substr(i, eq - i));
        size_t j = eq + 1;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
            ++j;
        std::string value;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            char q = text[j++];
            for (;;) {
                if (j >= text.size()) {
                    description = "Connection string: the value of '" + key + "' has no closing quote.";
                    return ConnectionStringError::Syntax;
                }
                if (text[j] == q) {
                    // A doubled quote stands for one: "a""b" gives a"b. The other kind of quote
                    // needs no doubling.
                    if (j + 1 < text.size() && text[j + 1] == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            if (j < text.size() && text[j] != ';') {
                description = "Connection string: text after the quoted value of '" + key + "'.";
                return ConnectionStringError::Syntax;
            }
        } else {
            // An unquoted value runs to the next semicolon, so it may itself contain '='.
            size_t end = text.find(';', j);
            value = Trim(text.substr(j, end == std::string::npos ? std::string::npos : end - j));
            j = end == std::string::npos ? text.size() : end;
        }
        // A repeated key replaces the earlier value.
        if (Same(key, "Provider")) {
            result.provider = value;
            haveProvider = true;
        } else if (Same(key, "Data Source")) {
            result.dataSource = value;
            haveSource = true;
        } else {
            description = "Connection string: the key '" + key + "' is not supported.";
            return ConnectionStringError::UnknownKey;
        }
        // Steps over the semicolon; at the end of the text i equals its size and the loop stops.
        i = j < text.size() ? j + 1 : j;
    }
    if (!haveProvider || !Same(result.provider, "Microsoft.Jet.OLEDB.4.0")) {
        description = "Provider cannot be found: '" + result.provider + "' (only Microsoft.Jet.OLEDB.4.0 is offered).";
        return ConnectionStringError::Provider;
    }
    if (!haveSource || result.dataSource.empty()) {
        description = "Connection string: no Data Source.";
        return ConnectionStringError::NoDataSource;
    }
    out = result;
    return ConnectionStringError::None;
}

// Doubles each double quote, which the parser undoes. Semicolons and outer blanks survive because
// quoted values are not trimmed.
std::string QuoteConnectionValue(const std::string& value)
{
    std::string q = "\"";
    for (char c : value) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

} // namespace vt::ado
