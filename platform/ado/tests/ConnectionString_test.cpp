// ConnectionString_test.cpp: the connection strings accepted and refused.
#include "platform/ado/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

using vt::ado::ConnectionStringError;

// Feeds tables of strings to ParseConnectionString and checks the error it returns, the data
// source it fills in and the reason it gives. The accepted strings show that keys and the provider
// match in any case, that spaces around keys and plain values are dropped, and that empty parts
// between semicolons are skipped. The refused ones must leave the settings alone. The last test
// sends paths through QuoteConnectionValue and back through the parser.
TEST(ConnectionString, AcceptsJetWithPlainOrQuotedSources)
{
    struct Case {
        const char* text;
        const char* source;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Notes\\Office.mdb", "C:\\Notes\\Office.mdb"},
        {"provider = microsoft.jet.oledb.4.0 ; DATA SOURCE =  Z:\\a b\\c.mdb ;", "Z:\\a b\\c.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"Z:\\x;Provider=Other;y.mdb\"", "Z:\\x;Provider=Other;y.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='Z:\\it''s.mdb'", "Z:\\it's.mdb"},
        {"Data Source=\"Z:\\say \"\"hi\"\".mdb\";Provider='Microsoft.Jet.OLEDB.4.0'", "Z:\\say \"hi\".mdb"},
        {";;Provider=Microsoft.Jet.OLEDB.4.0;;Data Source=a.mdb", "a.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vt::ado::ConnectionSettings s;
        std::string why;
        ASSERT_EQ(vt::ado::ParseConnectionString(c.text, s, why), ConnectionStringError::None) << why;
        EXPECT_EQ(s.dataSource, c.source);
    }
}

TEST(ConnectionString, RefusesOtherProvidersKeysAndBrokenQuotes)
{
    // named is a part the reason must hold. An empty Data Source is refused just as a missing one
    // is, and text after a closing quote is an error, not a part of the value.
    struct Case {
        const char* text;
        ConnectionStringError error;
        const char* named;
    } cases[] = {
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.mdb", ConnectionStringError::Provider, "Microsoft.ACE.OLEDB.12.0"},
        {"Data Source=a.mdb", ConnectionStringError::Provider, "Provider"},
        {"Provider=Microsoft.Jet.OLEDB.4.0", ConnectionStringError::NoDataSource, "Data Source"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", ConnectionStringError::NoDataSource, "Data Source"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=x", ConnectionStringError::UnknownKey,
         "'Jet OLEDB:Database Password'"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Mode=Share Deny None", ConnectionStringError::UnknownKey, "'Mode'"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"a.mdb", ConnectionStringError::Syntax, "closing quote"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"a\".mdb", ConnectionStringError::Syntax, "after the quoted"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;junk", ConnectionStringError::Syntax, "'junk'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vt::ado::ConnectionSettings s;
        // A value that no case holds, so the last check can tell that a refused string, even one
        // with a good Data Source in it, wrote nothing.
        s.dataSource = "untouched";
        std::string why;
        EXPECT_EQ(vt::ado::ParseConnectionString(c.text, s, why), c.error);
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        EXPECT_EQ(s.dataSource, "untouched");
    }
}

TEST(ConnectionString, QuotingRoundTripsAnyPath)
{
    // The last path holds both kinds of quote mark and a semicolon, so neither kind can go around
    // it without escaping the same mark inside.
    for (const char* path : {"Z:\\plain.mdb", "Z:\\a;Provider=x;b.mdb", "Z:\\\"quoted\".mdb", "Z:\\it's; \"both\".mdb"}) {
        SCOPED_TRACE(path);
        vt::ado::ConnectionSettings s;
        std::string why;
        std::string text = std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + vt::ado::QuoteConnectionValue(path);
        ASSERT_EQ(vt::ado::ParseConnectionString(text, s, why), ConnectionStringError::None) << why;
        EXPECT_EQ(s.dataSource, path);
    }
}

} // namespace
