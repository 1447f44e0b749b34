// resource_script.cpp: reads a resource script's string tables and skips everything else.
#include "platform/win32/resource_script.h"

#include <cctype>
#include <vector>

namespace vt::win32 {

namespace {

struct Token {
    enum Kind { Ident, Number, String, Punct, End } kind = End;
    std::string text; // identifier, punctuation, or the decoded string
    long number = 0;
    int line = 0;
};

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class Lexer {
public:
    Lexer(const std::string& text, bool preprocess) : m_s(text), m_preprocess(preprocess) {}

    // Raw "#define NAME value" texts met so far, in order.
    std::vector<std::pair<std::string, std::string>> defines;
    std::vector<std::string> includes;

    bool run(std::vector<Token>& out, std::string& error)
    {
        bool lineStart = true;
        while (m_i < m_s.size()) {
            char c = m_s[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_i;
                continue;
            }
            if (c == '/' && next() == '/') {
                while (m_i < m_s.size() && m_s[m_i] != '\n')
                    ++m_i;
                continue;
            }
            if (c == '/' && next() == '*') {
                size_t end = m_s.find("*/", m_i + 2);
                if (end == std::string::npos)
                    return fail(error, "unterminated comment");
                for (size_t k = m_i; k < end; ++k)
                    if (m_s[k] == '\n')
                        ++m_line;
                m_i = end + 2;
                continue;
            }
            if (c == '#' && lineStart) {
                directive();
                continue;
            }
            lineStart = false;
            Token t;
            t.line = m_line;
            if ((c == 'L' || c == 'l') && next() == '"')
                c = m_s[++m_i];
            if (c == '"') {
                t.kind = Token::String;
                if (!readString(t.text))
                    return fail(error, "unterminated string");
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Token::Number;
                readNumber(t);
            } else if (IsIdentStart(c)) {
                t.kind = Token::Ident;
                while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                    t.text += m_s[m_i++];
            } else {
                t.kind = Token::Punct;
                t.text = std::string(1, c);
                ++m_i;
            }
            out.push_back(std::move(t));
        }
        Token end;
        end.line = m_line;
        out.push_back(end);
        return true;
    }

private:
    char next() const { return m_i + 1 < m_s.size() ? m_s[m_i + 1] : '\0'; }

    bool fail(std::string& error, const char* what)
    {
        error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    // A preprocessor line (continued by a final '\'): #define and #include are kept, the
    // rest is ignored.
    void directive()
    {
        std::string line;
        while (m_i < m_s.size() && m_s[m_i] != '\n') {
            if (m_s[m_i] == '\\' && m_i + 1 < m_s.size() && (m_s[m_i + 1] == '\n' || m_s[m_i + 1] == '\r')) {
                m_i += m_s[m_i + 1] == '\r' ? 2 : 1;
                if (m_i < m_s.size() && m_s[m_i] == '\n')
                    ++m_i;
                ++m_line;
                line += ' ';
                continue;
            }
            line += m_s[m_i++];
        }
        if (!m_preprocess && line.rfind("#define", 0) != 0)
            return;
        size_t p = 1;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        size_t w = p;
        while (w < line.size() && IsIdentChar(line[w]))
            ++w;
        std::string word = line.substr(p, w - p);
        while (w < line.size() && (line[w] == ' ' || line[w] == '\t'))
            ++w;
        if (word == "define") {
            size_t n = w;
            while (n < line.size() && IsIdentChar(line[n]))
                ++n;
            if (n == w || (n < line.size() && line[n] == '('))
                return; // a macro with arguments is no resource id
            std::string value = line.substr(n);
            size_t cut = value.find("//");
            if (cut != std::string::npos)
                value.resize(cut);
            defines.emplace_back(line.substr(w, n - w), value);
        } else if (word == "include" && w < line.size() && line[w] == '"') {
            size_t close = line.find('"', w + 1);
            if (close != std::string::npos)
                includes.push_back(line.substr(w + 1, close - w - 1));
        }
    }

    void readNumber(Token& t)
    {
        long v = 0;
        if (m_s[m_i] == '0' && (next() == 'x' || next() == 'X')) {
            m_i += 2;
            while (m_i < m_s.size() && HexValue(m_s[m_i]) >= 0)
                v = v * 16 + HexValue(m_s[m_i++]);
        } else {
            while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])))
                v = v * 10 + (m_s[m_i++] - '0');
        }
        while (m_i < m_s.size() && (m_s[m_i] == 'L' || m_s[m_i] == 'l' || m_s[m_i] == 'U' || m_s[m_i] == 'u'))
            ++m_i;
        t.number = v;
    }

    // Reads a quoted string starting at the opening quote; "" inside is one quote.
    bool readString(std::string& out)
    {
        ++m_i;
        while (m_i < m_s.size()) {
            char c = m_s[m_i++];
            if (c == '"') {
                if (m_i < m_s.size() && m_s[m_i] == '"') {
                    out += '"';
                    ++m_i;
                    continue;
                }
                return true;
            }
            if (c == '\n')
                ++m_line;
            if (c != '\\' || m_i >= m_s.size()) {
                out += c;
                continue;
            }
            char e = m_s[m_i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'x': {
                int v = 0, n = 0;
                while (n < 2 && m_i < m_s.size() && HexValue(m_s[m_i]) >= 0) {
                    v = v * 16 + HexValue(m_s[m_i++]);
                    ++n;
                }
                out += n ? static_cast<char>(v) : 'x';
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0', n = 1;
                    while (n < 3 && m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '7') {
                        v = v * 8 + (m_s[m_i++] - '0');
                        ++n;
                    }
                    out += static_cast<char>(v & 0xFF);
                } else {
                    out += e; // \\, \", \' and \? stand for themselves
                }
            }
        }
        return false;
    }

    const std::string& m_s;
    bool m_preprocess;
    size_t m_i = 0;
    int m_line = 1;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, ResourceScript& out, std::map<std::string, std::string> raw)
        : m_t(std::move(tokens)), m_out(out), m_raw(std::move(raw))
    {
    }

    bool run(std::string& error)
    {
        while (peek().kind != Token::End) {
            const Token& t = peek();
            std::string word = t.kind == Token::Ident ? Upper(t.text) : "";
            bool ok;
            if (word == "STRINGTABLE") {
                ++m_p;
                ok = stringTable(error);
            } else if (word == "LANGUAGE") {
                skipLine(t.line);
                ok = true;
            } else {
                ok = skipStatement(error);
            }
            if (!ok)
                return false;
        }
        return true;
    }

    // Value of a symbol (#define'd, possibly in terms of others); false when it is unknown.
    bool symbol(const std::string& name, long& value, int depth = 0)
    {
        auto known = m_out.symbols.find(name);
        if (known != m_out.symbols.end()) {
            value = known->second;
            return true;
        }
        auto raw = m_raw.find(name);
        if (raw == m_raw.end() || depth > 16)
            return false;
        std::vector<Token> tokens;
        std::string ignored;
        Lexer lex(raw->second, false);
        if (!lex.run(tokens, ignored))
            return false;
        Parser sub(std::move(tokens), m_out, {});
        sub.m_outer = this;
        sub.m_depth = depth + 1;
        if (!sub.expression(value) || sub.peek().kind != Token::End)
            return false;
        m_out.symbols[name] = value;
        return true;
    }

    bool expression(long& value)
    {
        if (!term(value))
            return false;
        while (peek().kind == Token::Punct && (peek().text == "+" || peek().text == "-" || peek().text == "|")) {
            char op = peek().text[0];
            ++m_p;
            long rhs = 0;
            if (!term(rhs))
                return false;
            value = op == '+' ? value + rhs : op == '-' ? value - rhs : (value | rhs);
        }
        return true;
    }

    const Token& peek() const { return m_t[m_p]; }

private:
    bool isOpen(const Token& t) const
    {
        return (t.kind == Token::Punct && t.text == "{") || (t.kind == Token::Ident && Upper(t.text) == "BEGIN");
    }
    bool isClose(const Token& t) const
    {
        return (t.kind == Token::Punct && t.text == "}") || (t.kind == Token::Ident && Upper(t.text) == "END");
    }

    bool term(long& value)
    {
        const Token& t = peek();
        if (t.kind == Token::Number) {
            value = t.number;
            ++m_p;
            return true;
        }
        if (t.kind == Token::Punct && (t.text == "-" || t.text == "~")) {
            ++m_p;
            if (!term(value))
                return false;
            value = t.text == "-" ? -value : ~value;
            return true;
        }
        if (t.kind == Token::Punct && t.text == "(") {
            ++m_p;
            if (!expression(value) || peek().kind != Token::Punct || peek().text != ")")
                return false;
            ++m_p;
            return true;
        }
        if (t.kind == Token::Ident) {
            Parser* owner = m_outer ? m_outer : this;
            if (!owner->symbol(t.text, value, m_depth))
                return false;
            ++m_p;
            return true;
        }
        return false;
    }

    bool fail(std::string& error, int line, const std::string& what)
    {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    void skipLine(int line)
    {
        while (peek().kind != Token::End && peek().line == line)
            ++m_p;
    }

    // Skips a balanced block starting at its opener.
    bool skipBlock(std::string& error)
    {
        int openLine = peek().line;
        int depth = 0;
        do {
            if (peek().kind == Token::End)
                return fail(error, openLine, "block without its END");
            if (isOpen(peek()))
                ++depth;
            else if (isClose(peek()))
                --depth;
            ++m_p;
        } while (depth > 0);
        return true;
    }

    // A resource statement this reader does not use: `name TYPE ...` with its block, or a
    // one-line statement such as `IDB_LOGO BITMAP "logo.bmp"`.
    bool skipStatement(std::string& error)
    {
        static const char* const blockTypes[] = {"DIALOG",     "DIALOGEX", "MENU",        "MENUEX",     "ACCELERATORS",
                                                 "VERSIONINFO", "TOOLBAR", "DLGINIT",     "RCDATA",     "DESIGNINFO",
                                                 "TEXTINCLUDE", "POPUP",   "MESSAGETABLE", "AFX_DIALOG_LAYOUT"};
        const Token& first = peek();
        if (isOpen(first))
            return skipBlock(error); // a stray block
        if (isClose(first))
            return fail(error, first.line, "END without its block");
        int line = first.line;
        ++m_p;
        std::string type = peek().kind == Token::Ident ? Upper(peek().text) : "";
        bool block = false;
        for (const char* b : blockTypes)
            block = block || type == b;
        if (block) {
            while (!isOpen(peek())) {
                if (peek().kind == Token::End)
                    return fail(error, line, type + " without its block");
                ++m_p;
            }
            return skipBlock(error);
        }
        skipLine(line);
        if (isOpen(peek()))
            return skipBlock(error); // a resource of its own type given inline
        return true;
    }

    bool stringTable(std::string& error)
    {
        int line = m_t[m_p - 1].line;
        while (!isOpen(peek())) { // options: LANGUAGE, CHARACTERISTICS, DISCARDABLE ...
            if (peek().kind == Token::End)
                return fail(error, line, "STRINGTABLE without its block");
            ++m_p;
        }
        ++m_p;
        while (!isClose(peek())) {
            const Token& start = peek();
            if (start.kind == Token::End)
                return fail(error, line, "STRINGTABLE without its END");
            long id = 0;
            if (!expression(id) || id < 0 || id > 0xFFFF)
                return fail(error, start.line, "string id '" + start.text + "' is not a known number");
            if (peek().kind == Token::Punct && peek().text == ",")
                ++m_p;
            if (peek().kind != Token::String)
                return fail(error, start.line, "string id without its text");
            std::string text;
            while (peek().kind == Token::String)
                text += m_t[m_p++].text;
            m_out.strings[static_cast<uint32_t>(id)] = std::move(text);
        }
        ++m_p;
        return true;
    }

    std::vector<Token> m_t;
    size_t m_p = 0;
    ResourceScript& m_out;
    std::map<std::string, std::string> m_raw;
    Parser* m_outer = nullptr;
    int m_depth = 0;
};

// Collects the #defines of an included header (and of the headers it includes).
void ReadIncluded(const std::string& name, const IncludeReader& include, int depth,
                  std::map<std::string, std::string>& raw)
{
    std::string text;
    if (depth > 8 || !include || !include(name, text))
        return;
    Lexer lex(text, true);
    std::vector<Token> ignored;
    std::string error;
    lex.run(ignored, error);
    for (const std::string& inner : lex.includes)
        ReadIncluded(inner, include, depth + 1, raw);
    for (auto& [k, v] : lex.defines)
        raw[k] = v;
}

} // namespace

bool ParseResourceScript(const std::string& text, const IncludeReader& include, ResourceScript& out,
                         std::string& error)
{
    Lexer lex(text, true);
    std::vector<Token> tokens;
    if (!lex.run(tokens, error))
        return false;
    std::map<std::string, std::string> raw;
    for (const std::string& name : lex.includes)
        ReadIncluded(name, include, 0, raw);
    for (auto& [k, v] : lex.defines)
        raw[k] = v;
    Parser parser(std::move(tokens), out, raw);
    for (auto& [k, v] : raw) {
        long value = 0;
        parser.symbol(k, value);
    }
    return parser.run(error);
}

} // namespace vt::win32
