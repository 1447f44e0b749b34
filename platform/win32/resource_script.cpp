// resource_script.cpp: reads a resource script's string tables, dialog templates, menus and
// bitmap entries, and skips everything else.
#include "platform/win32/resource_script.h"

#include <cctype>
#include <set>
#include <unordered_map>
#include <vector>

namespace vt::win32 {

namespace {

// Only Number tokens fill number, and their text stays empty. A fresh Token is an End marker. The
// line matters beyond error messages, because the parser uses it to tell where a one-line
// statement stops.
struct Token {
    enum Kind { Ident, Number, String, Punct, End } kind = End;
    std::string text; // identifier, punctuation, or the decoded string
    long number = 0;
    int line = 0;
};

bool IsIdentStart(char c)
{
    // The cast is needed because the ctype functions are undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string s)
{
    // Used on keywords and class names, which therefore match in any case. Symbol names are looked
    // up as written and stay case-sensitive.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int HexValue(char c)
{
    // Returns 0 to 15, or -1 for a character that is no hex digit. The number and string readers
    // loop while the result is at least 0.
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Symbols a script may use without #including the platform headers that define them.
const std::unordered_map<std::string, long>& BuiltInSymbols()
{
    // Built once, on first use. The parser looks here only after the script's own #defines, so a
    // script can give any of these names another value.
    static const std::unordered_map<std::string, long> table = {
        // window styles
        {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000L}, {"WS_CHILD", 0x40000000L}, {"WS_MINIMIZE", 0x20000000L},
        {"WS_VISIBLE", 0x10000000L}, {"WS_DISABLED", 0x08000000L}, {"WS_CLIPSIBLINGS", 0x04000000L},
        {"WS_CLIPCHILDREN", 0x02000000L}, {"WS_MAXIMIZE", 0x01000000L}, {"WS_CAPTION", 0x00C00000L},
        {"WS_BORDER", 0x00800000L}, {"WS_DLGFRAME", 0x00400000L}, {"WS_VSCROLL", 0x00200000L},
        {"WS_HSCROLL", 0x00100000L}, {"WS_SYSMENU", 0x00080000L}, {"WS_THICKFRAME", 0x00040000L},
        {"WS_SIZEBOX", 0x00040000L}, {"WS_GROUP", 0x00020000L}, {"WS_TABSTOP", 0x00010000L},
        {"WS_MINIMIZEBOX", 0x00020000L}, {"WS_MAXIMIZEBOX", 0x00010000L}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000L},
        {"WS_POPUPWINDOW", 0x80880000L},
        // extended window styles
        {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80},
        {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400},
        {"WS_EX_RIGHT", 0x1000}, {"WS_EX_LEFT", 0}, {"WS_EX_CONTROLPARENT", 0x10000}, {"WS_EX_STATICEDGE", 0x20000},
        {"WS_EX_APPWINDOW", 0x40000},
        // dialog styles
        {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
        {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
        {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        // edit styles
        {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        // static styles
        {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_BLACKRECT", 4}, {"SS_GRAYRECT", 5},
        {"SS_WHITERECT", 6}, {"SS_BLACKFRAME", 7}, {"SS_GRAYFRAME", 8}, {"SS_WHITEFRAME", 9}, {"SS_SIMPLE", 0xB},
        {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD}, {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10},
        {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12}, {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200}, {"SS_RIGHTJUST", 0x400}, {"SS_SUNKEN", 0x1000}, {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000},
        // button styles
        {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
        {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7}, {"BS_USERBUTTON", 8},
        {"BS_AUTORADIOBUTTON", 9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_TEXT", 0}, {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
        // combo box styles
        {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 3}, {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
        {"CBS_UPPERCASE", 0x2000}, {"CBS_LOWERCASE", 0x4000},
        // list box styles
        {"LBS_NOTIFY", 1}, {"LBS_SORT", 2}, {"LBS_NOREDRAW", 4}, {"LBS_MULTIPLESEL", 8},
        {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_NODATA", 0x2000}, {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0x00A00003L},
        // scroll bar, progress and tree view styles
        {"SBS_HORZ", 0}, {"SBS_VERT", 1}, {"SBS_TOPALIGN", 2}, {"SBS_LEFTALIGN", 2}, {"SBS_BOTTOMALIGN", 4},
        {"SBS_RIGHTALIGN", 4}, {"SBS_SIZEBOXTOPLEFTALIGN", 2}, {"SBS_SIZEBOXBOTTOMRIGHTALIGN", 4},
        {"SBS_SIZEBOX", 8}, {"SBS_SIZEGRIP", 0x10}, {"PBS_SMOOTH", 1}, {"PBS_VERTICAL", 4},
        {"TVS_HASBUTTONS", 1}, {"TVS_HASLINES", 2}, {"TVS_LINESATROOT", 4}, {"TVS_EDITLABELS", 8},
        {"TVS_DISABLEDRAGDROP", 0x10}, {"TVS_SHOWSELALWAYS", 0x20}, {"TVS_NOTOOLTIPS", 0x80},
        {"TVS_CHECKBOXES", 0x100}, {"TVS_TRACKSELECT", 0x200}, {"TVS_SINGLEEXPAND", 0x400},
        {"TVS_FULLROWSELECT", 0x1000},
        // command ids
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
        {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
    };
    return table;
}

// Turns text into tokens and gathers the #define and #include lines beside them. It keeps a
// reference to the text, which must outlive it, and its position is not reset, so one object
// serves one run.
class Lexer {
public:
    Lexer(const std::string& text, bool preprocess) : m_s(text), m_preprocess(preprocess) {}

    // Raw "#define NAME value" texts met so far, in order.
    std::vector<std::pair<std::string, std::string>> defines;
    // Only quoted names are kept. An #include in angle brackets adds nothing here.
    std::vector<std::string> includes;

    bool run(std::vector<Token>& out, std::string& error)
    {
        // Stays true through blanks and comments and turns false at the first token, so a
        // directive may be indented, while a '#' later in a line becomes plain punctuation.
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
                // Stops at the newline without taking it, so that the branch at the top of the
                // loop counts the line.
                while (m_i < m_s.size() && m_s[m_i] != '\n')
                    ++m_i;
                continue;
            }
            if (c == '/' && next() == '*') {
                size_t end = m_s.find("*/", m_i + 2);
                if (end == std::string::npos)
                    return fail(error, "unterminated comment");
                // The comment is jumped over in one step, so its newlines are counted here to keep
                // the line numbers right.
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
            // The prefix of a wide string L"..." is dropped. This must come before the identifier
            // test, which would otherwise make the L a token of its own.
            if ((c == 'L' || c == 'l') && next() == '"')
                c = m_s[++m_i];
            if (c == '"') {
                t.kind = Token::String;
                if (!readString(t.text))
                    return fail(error, "unterminated string");
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // Numbers carry no sign: in -5 the minus is a punctuation token, and the parser
                // applies it.
                t.kind = Token::Number;
                readNumber(t);
            } else if (IsIdentStart(c)) {
                t.kind = Token::Ident;
                while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                    t.text += m_s[m_i++];
            } else {
                // Any other character is accepted as a one-character token, so only an
                // unterminated comment or string makes the lexer fail.
                t.kind = Token::Punct;
                t.text = std::string(1, c);
                ++m_i;
            }
            out.push_back(std::move(t));
        }
        // The closing End token is what stops the parser, whose peek() does no bounds check. It
        // carries the last line number for messages.
        Token end;
        end.line = m_line;
        out.push_back(end);
        return true;
    }

private:
    // Gives '\0' at the end of the text, so the callers' comparisons fail there without a check of
    // their own.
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
            // Joins a continued line with a blank. Before a CR LF pair, 2 steps over the backslash
            // and the CR, and the test below takes the LF. The newline that ends the directive is
            // left for run() to count.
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
        // Starts after the '#'. Blanks may follow it, so "#  define" is read like "#define".
        size_t p = 1;
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        size_t w = p;
        while (w < line.size() && IsIdentChar(line[w]))
            ++w;
        std::string word = line.substr(p, w - p);
        while (w < line.size() && (line[w] == ' ' || line[w] == '\t'))
            ++w;
        // Conditional directives are not evaluated, so definitions from each branch are collected.
        // Where a name occurs twice, the later one wins when the list is copied into a map.
        if (word == "define") {
            size_t n = w;
            while (n < line.size() && IsIdentChar(line[n]))
                ++n;
            // Without a name there is nothing to store. Only a parenthesis directly after the name
            // marks a macro with arguments: "#define ID (5)" has a blank there and is kept.
            if (n == w || (n < line.size() && line[n] == '('))
                return; // a macro with arguments is no resource id
            std::string value = line.substr(n);
            // A trailing line comment is cut off here. A block comment may stay in the value,
            // since the value goes through a Lexer again when the symbol is resolved.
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

    // Numbers wrap around as the script's 32-bit numbers do (arithmetic in unsigned, which
    // cannot overflow).
    void readNumber(Token& t)
    {
        unsigned long v = 0;
        // 0x1F gives 1 * 16 + 15 = 31. A leading zero alone does not select octal, so 010 is ten.
        if (m_s[m_i] == '0' && (next() == 'x' || next() == 'X')) {
            m_i += 2;
            while (m_i < m_s.size() && HexValue(m_s[m_i]) >= 0)
                v = v * 16 + static_cast<unsigned long>(HexValue(m_s[m_i++]));
        } else {
            while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])))
                v = v * 10 + static_cast<unsigned long>(m_s[m_i++] - '0');
        }
        // Type suffixes such as L or UL are taken in any mix and have no effect on the value.
        while (m_i < m_s.size() && (m_s[m_i] == 'L' || m_s[m_i] == 'l' || m_s[m_i] == 'U' || m_s[m_i] == 'u'))
            ++m_i;
        t.number = static_cast<long>(v);
    }

    // Reads a quoted string starting at the opening quote; "" inside is one quote.
    bool readString(std::string& out)
    {
        // Steps over the opening quote. True is returned only at a closing quote. A string may
        // span lines, in which case its newlines become part of the text.
        ++m_i;
        while (m_i < m_s.size()) {
            char c = m_s[m_i++];
            if (c == '"') {
                // A quote followed at once by another is text, so "a""b" is one string holding
                // a"b. Two strings with a blank between them stay two tokens.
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
                // Takes two hex digits at most, so \x414 is the character 0x41 followed by a plain
                // 4. With no digit at all the escape yields the letter x.
                while (n < 2 && m_i < m_s.size() && HexValue(m_s[m_i]) >= 0) {
                    v = v * 16 + static_cast<unsigned long>(HexValue(m_s[m_i++]));
                    ++n;
                }
                out += n ? static_cast<char>(v) : 'x';
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Takes up to three octal digits: \101 gives (1 * 8 + 0) * 8 + 1 = 65. The
                    // mask keeps larger values within a byte, so \777, which is 511, becomes 255.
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

// Recursive-descent reader with a single cursor into the token list. The statement methods write a
// message with a line number into error and return false. The value methods (symbol, expression,
// term, style) just return false, and their caller words the message. Results go straight into the
// shared ResourceScript.
class Parser {
public:
    Parser(std::vector<Token> tokens, ResourceScript& out, std::map<std::string, std::string> raw)
        : m_t(std::move(tokens)), m_out(out), m_raw(std::move(raw))
    {
    }

    // Picks the reader from the first two tokens, since most statements put a name before their
    // type. Every branch must take at least one token or fail, or this loop would never end.
    bool run(std::string& error)
    {
        while (peek().kind != Token::End) {
            const Token& t = peek();
            std::string word = t.kind == Token::Ident ? Upper(t.text) : "";
            bool ok;
            std::string type =
                m_p + 1 < m_t.size() && m_t[m_p + 1].kind == Token::Ident ? Upper(m_t[m_p + 1].text) : "";
            if (word == "STRINGTABLE") {
                ++m_p;
                ok = stringTable(error);
            } else if (type == "DIALOG" || type == "DIALOGEX") {
                ok = dialog(error);
            } else if (type == "BITMAP") {
                ok = imageFile(m_out.bitmaps, type, error);
            } else if (type == "ICON") {
                ok = imageFile(m_out.icons, type, error);
            } else if (type == "CURSOR") {
                ok = imageFile(m_out.cursors, type, error);
            } else if (type == "MENU") {
                ok = menu(error);
            } else if (word == "LANGUAGE") {
                // The tokens of this statement are dropped, so entries of different languages
                // share the same maps, and a later one replaces an earlier one with the same id.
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
        // Lookup order is the values already worked out, then the raw definitions, then the
        // built-in table, so a script's definition hides a built-in of the same name.
        auto known = m_out.symbols.find(name);
        if (known != m_out.symbols.end()) {
            value = known->second;
            return true;
        }
        auto raw = m_raw.find(name);
        // The depth limit ends definitions that refer to each other. With A defined as B and B as
        // A, each step adds one until 17, where only the built-in table is asked and the lookup
        // fails.
        if (raw == m_raw.end() || depth > 16) {
            auto builtIn = BuiltInSymbols().find(name);
            if (builtIn == BuiltInSymbols().end())
                return false;
            value = builtIn->second;
            return true;
        }
        std::vector<Token> tokens;
        std::string ignored;
        // The raw value is text, so it gets its own lexer and parser. With BASE defined as 100 and
        // ID as BASE+5, resolving ID resolves BASE on the way and stores both, 100 and 105.
        Lexer lex(raw->second, false);
        if (!lex.run(tokens, ignored))
            return false;
        // The inner parser gets no definitions of its own. Through m_outer it sends names back to
        // this one, and the raised depth keeps counting along the chain.
        Parser sub(std::move(tokens), m_out, {});
        sub.m_outer = this;
        sub.m_depth = depth + 1;
        // The expression must use up the whole value. An empty definition, a string or "5 6" is
        // therefore no symbol.
        if (!sub.expression(value) || sub.peek().kind != Token::End)
            return false;
        // Stored so that later uses skip the parsing, and so that the caller receives the symbol
        // too.
        m_out.symbols[name] = value;
        return true;
    }

    bool expression(long& value)
    {
        // The operators have equal rank and apply from left to right: 1 | 2 + 4 is (1 | 2) + 4 =
        // 7. Parentheses change the order. On failure value may hold a partial result.
        if (!term(value))
            return false;
        while (peek().kind == Token::Punct && (peek().text == "+" || peek().text == "-" || peek().text == "|")) {
            char op = peek().text[0];
            ++m_p;
            long rhs = 0;
            if (!term(rhs))
                return false;
            // Worked out in unsigned long because signed overflow is undefined, while unsigned
            // arithmetic wraps.
            const unsigned long a = static_cast<unsigned long>(value), b = static_cast<unsigned long>(rhs);
            value = static_cast<long>(op == '+' ? a + b : op == '-' ? a - b : (a | b));
        }
        return true;
    }

    // Needs no bounds check as long as no method steps past the End token. Code that advances the
    // cursor must rule End out first.
    const Token& peek() const { return m_t[m_p]; }

private:
    bool isOpen(const Token& t) const
    {
        // The two spellings are interchangeable, and a block opened with one may be closed with
        // the other's counterpart.
        return (t.kind == Token::Punct && t.text == "{") || (t.kind == Token::Ident && Upper(t.text) == "BEGIN");
    }
    bool isClose(const Token& t) const
    {
        return (t.kind == Token::Punct && t.text == "}") || (t.kind == Token::Ident && Upper(t.text) == "END");
    }

    // Signs and parentheses nest at most this deep: deeper is no script anyone writes, and
    // refusing it keeps a hostile one from exhausting the stack.
    static constexpr int kMaxNesting = 256;

    bool term(long& value)
    {
        // Each sign or parenthesis comes back through here, so this is the one place that counts
        // depth. The count goes down again whether or not the term was read, which keeps a failed
        // attempt from using up the allowance.
        if (m_nesting >= kMaxNesting)
            return false;
        ++m_nesting;
        bool ok = nestedTerm(value);
        --m_nesting;
        return ok;
    }

    bool nestedTerm(long& value)
    {
        // The reference stays valid while the cursor moves, because the token list is not changed
        // after construction. The sign is tested through it again after the operand has been read.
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
            // Subtracting from an unsigned zero negates without overflow, even for the lowest
            // long.
            value = t.text == "-" ? static_cast<long>(0UL - static_cast<unsigned long>(value)) : ~value;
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
            // A parser made for a symbol's value holds no definitions and must ask the outer one.
            // An unknown name fails without being taken.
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
        // Goes by the line on which each token starts. The End check is needed because End may
        // carry the same line number, and the cursor must not pass it.
        while (peek().kind != Token::End && peek().line == line)
            ++m_p;
    }

    // Skips a balanced block starting at its opener.
    bool skipBlock(std::string& error)
    {
        // Kept for the message, since a missing END is noticed only at the end of the text.
        int openLine = peek().line;
        int depth = 0;
        // The body runs once before the test because depth is still 0. The caller has made sure
        // that the first token opens a block, which raises it to 1.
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
        // Types whose block is sure to follow, perhaps after options on further lines. For these
        // the search for the opener may cross lines, while another type ends with its own line.
        static const char* const blockTypes[] = {"DIALOG",     "DIALOGEX", "MENU",        "MENUEX",     "ACCELERATORS",
                                                 "VERSIONINFO", "TOOLBAR", "DLGINIT",     "RCDATA",     "DESIGNINFO",
                                                 "TEXTINCLUDE", "POPUP",   "MESSAGETABLE", "AFX_DIALOG_LAYOUT"};
        const Token& first = peek();
        if (isOpen(first))
            return skipBlock(error); // a stray block
        // Refused rather than skipped: a closer without an opener means the blocks before it did
        // not pair up.
        if (isClose(first))
            return fail(error, first.line, "END without its block");
        int line = first.line;
        // Taking the first token guarantees progress, even for something unknown.
        ++m_p;
        std::string type = peek().kind == Token::Ident ? Upper(peek().text) : "";
        bool block = false;
        for (const char* b : blockTypes)
            block = block || type == b;
        if (block) {
            // Whatever stands between the type and the opener is passed over, such as memory flags
            // or the fixed fields of a version resource.
            while (!isOpen(peek())) {
                if (peek().kind == Token::End)
                    return fail(error, line, type + " without its block");
                ++m_p;
            }
            return skipBlock(error);
        }
        skipLine(line);
        // Without this, the block of a custom type that opens on the next line would be met as a
        // statement of its own.
        if (isOpen(peek()))
            return skipBlock(error); // a resource of its own type given inline
        return true;
    }

    bool isPunct(const char* p) const { return peek().kind == Token::Punct && peek().text == p; }
    void optionalComma()
    {
        // Commas are accepted but not demanded, so a list separated by blanks reads the same.
        if (isPunct(","))
            ++m_p;
    }

    // The numeric id of a resource's name; false (nothing consumed) for a name that is no number.
    bool resourceId(uint32_t& id)
    {
        // Ids must fit 16 bits, 0 to 65535. A symbol such as IDC_STATIC, which is -1, does not
        // name a resource. The cursor moves only on success, so the caller can treat the statement
        // as one to skip.
        const Token& t = peek();
        long value = 0;
        if (t.kind == Token::Number)
            value = t.number;
        else if (t.kind != Token::Ident || !symbol(t.text, value))
            return false;
        if (value < 0 || value > 0xFFFF)
            return false;
        ++m_p;
        id = static_cast<uint32_t>(value);
        return true;
    }

    bool number(std::string& error, int line, const char* what, int& out)
    {
        long value = 0;
        // Reads a full expression, so a coordinate or id may be written as BASE+5. The comma after
        // it is taken as well, which leaves the cursor on the next field.
        if (!expression(value))
            return fail(error, line, std::string("expected ") + what);
        out = static_cast<int>(value);
        optionalComma();
        return true;
    }

    // A style: terms or'ed (or added) together; `NOT term` takes bits away.
    bool style(uint32_t& set, uint32_t& clear)
    {
        // Bits to set and bits to remove are returned apart, because NOT must also reach default
        // bits that only the caller knows. WS_CHILD | NOT WS_VISIBLE gives set 0x40000000 and
        // clear 0x10000000.
        set = clear = 0;
        for (;;) {
            bool negate = false;
            if (peek().kind == Token::Ident && Upper(peek().text) == "NOT") {
                negate = true;
                ++m_p;
            }
            long value = 0;
            // Reads single terms instead of an expression, which would take the word NOT after an
            // operator for a symbol.
            if (!term(value))
                return false;
            if (negate)
                clear |= static_cast<uint32_t>(value);
            else
                set |= static_cast<uint32_t>(value);
            // Both operators lead to the same or-ing, so a bit named twice with + is not carried
            // into the next one.
            if (!(isPunct("|") || isPunct("+")))
                return true;
            ++m_p;
        }
    }

    // A term that can start a style (a number, a symbol, NOT, a sign or a parenthesis).
    bool styleFollows() const
    {
        const Token& t = peek();
        if (t.kind == Token::Number)
            return true;
        if (t.kind == Token::Punct)
            return t.text == "(" || t.text == "-" || t.text == "~";
        // Block words and control keywords are identifiers too. Excluding them is what ends a
        // control whose optional fields are left out, as the next token is then the following
        // statement or the END.
        return t.kind == Token::Ident && !isOpen(t) && !isClose(t) && !IsItemKeyword(Upper(t.text));
    }

    static bool IsItemKeyword(const std::string& w)
    {
        // Each word here except CONTROL needs a row in the shorthands table of item(), which uses
        // the row it finds without a null check.
        static const char* const words[] = {"CONTROL",   "LTEXT",      "RTEXT",    "CTEXT",    "PUSHBUTTON",
                                            "DEFPUSHBUTTON", "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON",
                                            "AUTORADIOBUTTON", "STATE3", "AUTO3STATE", "GROUPBOX", "EDITTEXT",
                                            "COMBOBOX", "LISTBOX",    "SCROLLBAR", "ICON",     "PUSHBOX"};
        for (const char* k : words)
            if (w == k)
                return true;
        return false;
    }

    // Control text: a string, or a number or symbol (an icon or bitmap id) given as "#n".
    bool itemText(std::string& error, int line, std::string& out)
    {
        // A string is taken as it stands. Anything else must be a number, so a symbol worth 101
        // becomes "#101" and the control's image can be found by id.
        if (peek().kind == Token::String) {
            out = m_t[m_p++].text;
        } else {
            long value = 0;
            if (!expression(value))
                return fail(error, line, "expected the control's text");
            out = "#" + std::to_string(value);
        }
        optionalComma();
        return true;
    }

    bool item(std::string& error, const std::string& keyword, DialogItem& it)
    {
        // What a keyword implies: the window class, the default style bits, and whether a text
        // comes before the id.
        struct Shorthand {
            const char* keyword;
            const char* className;
            uint32_t style;
            bool hasText;
        };
        // The same bits as WS_TABSTOP, WS_GROUP and WS_BORDER in the symbol table above.
        constexpr uint32_t tab = 0x00010000u, group = 0x00020000u, border = 0x00800000u;
        // The low bits select the variant within the class, for example 0x1 for centred static
        // text or 0x9 for an automatic radio button. The named constants add the window bits that
        // the keyword implies.
        static const Shorthand shorthands[] = {
            {"LTEXT", "STATIC", 0x0 | group, true},         {"RTEXT", "STATIC", 0x2 | group, true},
            {"CTEXT", "STATIC", 0x1 | group, true},         {"PUSHBUTTON", "BUTTON", 0x0 | tab, true},
            {"DEFPUSHBUTTON", "BUTTON", 0x1 | tab, true},   {"CHECKBOX", "BUTTON", 0x2 | tab, true},
            {"AUTOCHECKBOX", "BUTTON", 0x3 | tab, true},    {"RADIOBUTTON", "BUTTON", 0x4, true},
            {"AUTORADIOBUTTON", "BUTTON", 0x9, true},       {"STATE3", "BUTTON", 0x5 | tab, true},
            {"AUTO3STATE", "BUTTON", 0x6 | tab, true},      {"GROUPBOX", "BUTTON", 0x7, true},
            {"PUSHBOX", "BUTTON", 0xA | tab, true},         {"EDITTEXT", "EDIT", 0x0 | border | tab, false},
            {"COMBOBOX", "COMBOBOX", 0x1 | tab, false},     {"LISTBOX", "LISTBOX", 0x1 | border, false},
            {"SCROLLBAR", "SCROLLBAR", 0x0, false},         {"ICON", "STATIC", 0x3, true},
        };
        // WS_CHILD and WS_VISIBLE, given to every control unless its style removes them with NOT.
        constexpr uint32_t childVisible = 0x40000000u | 0x10000000u;
        // Taken at the keyword, so errors anywhere in the statement name the line where the
        // control begins.
        int line = peek().line;
        ++m_p;
        uint32_t set = 0, clear = 0, exSet = 0, exClear = 0;
        if (keyword == "CONTROL") {
            // The generic form gives text, id, class, style and then the rectangle, whereas the
            // shorthands place the style after the rectangle. Its style is required.
            if (!itemText(error, line, it.text) || !number(error, line, "the control id", it.id))
                return false;
            const Token& cls = peek();
            // A bare word such as button is put in capitals like the class names in the table. A
            // quoted name is kept as written.
            if (cls.kind == Token::String || cls.kind == Token::Ident)
                it.className = cls.kind == Token::Ident ? Upper(cls.text) : cls.text;
            else
                return fail(error, line, "expected the control's class");
            ++m_p;
            optionalComma();
            if (!style(set, clear))
                return fail(error, line, "expected the control's style");
            optionalComma();
            if (!number(error, line, "x", it.x) || !number(error, line, "y", it.y) ||
                !number(error, line, "width", it.cx) || !number(error, line, "height", it.cy))
                return false;
            if (styleFollows() && !style(exSet, exClear))
                return fail(error, line, "bad extended style");
            optionalComma();
            long helpId = 0;
            // The help id is read only to move the cursor past it, and its value is dropped.
            if (styleFollows())
                expression(helpId);
            // The removed bits go last, so NOT WS_VISIBLE also beats the default: 0x50000000
            // becomes 0x40000000.
            it.style = (childVisible | set) & ~clear;
            it.exStyle = exSet & ~exClear;
            return true;
        }
        const Shorthand* sh = nullptr;
        // The caller has checked the keyword with IsItemKeyword and CONTROL is handled above, so
        // one of the rows matches.
        for (const Shorthand& candidate : shorthands)
            if (keyword == candidate.keyword)
                sh = &candidate;
        it.className = sh->className;
        if (sh->hasText && !itemText(error, line, it.text))
            return false;
        if (!number(error, line, "the control id", it.id) || !number(error, line, "x", it.x) ||
            !number(error, line, "y", it.y))
            return false;
        bool icon = keyword == "ICON";
        // An icon may leave out its size, which then keeps the values a new DialogItem has. The
        // other shorthands must give both numbers.
        if (!icon || styleFollows()) {
            if (!number(error, line, "width", it.cx) || !number(error, line, "height", it.cy))
                return false;
        }
        // The trailing fields are optional but ordered: an extended style can follow only a style,
        // and a help id only an extended style.
        if (styleFollows()) {
            if (!style(set, clear))
                return fail(error, line, "bad style");
            optionalComma();
            if (styleFollows()) {
                if (!style(exSet, exClear))
                    return fail(error, line, "bad extended style");
                optionalComma();
                long helpId = 0;
                if (styleFollows())
                    expression(helpId);
            }
        }
        uint32_t defaults = sh->style;
        // A combo box's type (simple, drop-down, drop-down list) is a two-bit value, not a set of
        // flags: a written type replaces the default one instead of being or-ed into it.
        constexpr uint32_t comboType = 0x3;
        // The default type is 0x1. Or-ing CBS_DROPDOWN, 0x2, into it would give 0x3, which is
        // CBS_DROPDOWNLIST. With the default removed first, the result is 0x2 as written.
        if (keyword == "COMBOBOX" && (set & comboType) != 0)
            defaults &= ~comboType;
        // An EDITTEXT without a style of its own gets 0x50000000 | 0x00810000 = 0x50810000. NOT
        // WS_BORDER turns that into 0x50010000.
        it.style = (childVisible | defaults | set) & ~clear;
        it.exStyle = exSet & ~exClear;
        return true;
    }

    // `name DIALOG[EX] [options] x, y, cx, cy [, help id]`, its option statements and its
    // control block. A template named by a text rather than a number is skipped.
    bool dialog(std::string& error)
    {
        // Remembered so that a template without a numeric id can be handed to skipStatement() from
        // its first token.
        size_t start = m_p;
        int line = peek().line;
        DialogTemplate d;
        if (!resourceId(d.id)) {
            m_p = start;
            return skipStatement(error);
        }
        const std::string kind = Upper(peek().text);
        d.extended = kind == "DIALOGEX";
        ++m_p;
        // Every identifier before the first coordinate counts as an option, so x has to begin with
        // a number, a sign or a parenthesis.
        while (peek().kind == Token::Ident && !isOpen(peek())) // memory options (DISCARDABLE ...)
            ++m_p;
        if (!number(error, line, "x", d.x) || !number(error, line, "y", d.y) || !number(error, line, "width", d.cx) ||
            !number(error, line, "height", d.cy))
            return false;
        // A help id counts only on the statement's first line. On a later line, the next token is
        // the start of an option statement or the block.
        if (peek().line == line && !isOpen(peek())) {
            long helpId = 0;
            expression(helpId);
        }
        bool styleGiven = false;
        uint32_t set = 0, clear = 0;
        // Option statements may come in any order, and a repeated one replaces what the earlier
        // one set. The block's opener ends the list.
        while (!isOpen(peek())) {
            const Token& t = peek();
            if (t.kind == Token::End)
                return fail(error, line, kind + " without its block");
            std::string w = t.kind == Token::Ident ? Upper(t.text) : "";
            int optLine = t.line;
            ++m_p;
            if (w == "STYLE") {
                if (!style(set, clear))
                    return fail(error, optLine, "bad STYLE");
                // Recorded apart from the bits because a written style of 0 must still suppress
                // the default style below.
                styleGiven = true;
            } else if (w == "EXSTYLE") {
                uint32_t exSet = 0, exClear = 0;
                if (!style(exSet, exClear))
                    return fail(error, optLine, "bad EXSTYLE");
                d.exStyle = exSet & ~exClear;
            } else if (w == "CAPTION") {
                if (peek().kind != Token::String)
                    return fail(error, optLine, "CAPTION without its text");
                d.caption = m_t[m_p++].text;
            } else if (w == "FONT") {
                if (!number(error, optLine, "the font size", d.fontPoints))
                    return false;
                if (peek().kind != Token::String)
                    return fail(error, optLine, "FONT without its face");
                d.fontFace = m_t[m_p++].text;
                optionalComma();
                int italic = 0, charset = 0;
                // Weight, italic and charset are optional from the right, and the chain stops at
                // the first one missing. The line tests keep the next option statement from being
                // read as a weight. The charset is read but not stored.
                if (peek().line == optLine && !isOpen(peek()) && number(error, optLine, "weight", d.fontWeight) &&
                    peek().line == optLine && !isOpen(peek()) && number(error, optLine, "italic", italic) &&
                    peek().line == optLine && !isOpen(peek()))
                    number(error, optLine, "charset", charset);
                d.fontItalic = italic != 0;
            } else if (w == "CLASS" || w == "MENU") {
                const Token& v = peek();
                // The name has to stand on the option's own line. Otherwise the keyword of the
                // following statement would be taken for it.
                if (v.line != optLine || v.kind == Token::End || v.kind == Token::Punct || isOpen(v))
                    return fail(error, optLine, w + " without its name");
                // A number is kept as its decimal text, and a symbol as its name, without looking
                // up its value.
                std::string value = v.kind == Token::Number ? std::to_string(v.number) : v.text;
                ++m_p;
                (w == "CLASS" ? d.className : d.menu) = value;
            } else {
                // Drops the rest of that line. An option word standing alone has already been
                // taken, so nothing is skipped then.
                skipLine(optLine); // LANGUAGE, CHARACTERISTICS, VERSION
            }
        }
        ++m_p;
        while (!isClose(peek())) {
            const Token& t = peek();
            if (t.kind == Token::End)
                return fail(error, line, kind + " without its END");
            std::string w = t.kind == Token::Ident ? Upper(t.text) : "";
            // Controls are parsed strictly, unlike top-level statements: an unknown word fails the
            // whole script, because its length in tokens cannot be told.
            if (!IsItemKeyword(w))
                return fail(error, t.line, "unknown control statement '" + t.text + "'");
            DialogItem it;
            if (!item(error, w, it))
                return false;
            d.items.push_back(std::move(it));
        }
        ++m_p;
        constexpr uint32_t popupBorderSysMenu = 0x80000000u | 0x00800000u | 0x00080000u;
        // Without a STYLE statement the dialog gets 0x80880000: a pop-up with a border and a
        // system menu.
        d.style = styleGiven ? set & ~clear : popupBorderSysMenu & ~clear;
        // A caption and a font each imply a style bit. They are added after the NOT bits, so they
        // hold even if STYLE tried to remove them.
        if (!d.caption.empty())
            d.style |= 0x00C00000u; // WS_CAPTION
        if (!d.fontFace.empty())
            d.style |= 0x40u; // DS_SETFONT
        // The id is read before the contents move, since std::move alone moves nothing. A later
        // dialog with the same id replaces the earlier one.
        m_out.dialogs[d.id] = std::move(d);
        return true;
    }

    // `name BITMAP [options] "file"` or `name ICON [options] "file"`, into `files`.
    bool imageFile(std::map<uint32_t, std::string>& files, const std::string& type, std::string& error)
    {
        size_t start = m_p;
        int line = peek().line;
        uint32_t id = 0;
        if (!resourceId(id)) {
            m_p = start;
            return skipStatement(error);
        }
        ++m_p;
        // Options are passed over only on the statement's own line, so a missing file name does
        // not eat the next statement's words.
        while (peek().kind == Token::Ident && peek().line == line)
            ++m_p;
        if (peek().kind != Token::String)
            return fail(error, line, type + " without its file name");
        // Stores the name exactly as written and does not open the file. A repeated id keeps the
        // last name.
        files[id] = m_t[m_p++].text;
        return true;
    }

    // `name MENU [options]`, its option statements and its block of POPUP and MENUITEM
    // statements. A menu named by a text rather than a number is skipped.
    bool menu(std::string& error)
    {
        size_t start = m_p;
        int line = peek().line;
        MenuTemplate m;
        if (!resourceId(m.id)) {
            m_p = start;
            return skipStatement(error);
        }
        ++m_p;
        // Everything before the opener is dropped, on however many lines. Finding End here means
        // that no block follows at all.
        while (!isOpen(peek())) { // memory options, LANGUAGE, CHARACTERISTICS, VERSION
            if (peek().kind == Token::End)
                return fail(error, line, "MENU without its block");
            ++m_p;
        }
        // Items are collected in the local template and stored only once the whole block has been
        // read, so a broken menu leaves no entry.
        if (!menuBlock(error, line, 0, m.items))
            return false;
        m_out.menus[m.id] = std::move(m);
        return true;
    }

    // Menus nest at most this deep; deeper is no menu anyone can use.
    static constexpr int kMaxMenuDepth = 16;

    // The menu option words and their item bits.
    static bool MenuOption(const std::string& w, uint32_t& bit)
    {
        // The bits combine: an item marked CHECKED and GRAYED gets 0x8 | 0x1 = 0x9.
        static const std::pair<const char*, uint32_t> options[] = {
            {"CHECKED", 0x8},       {"GRAYED", 0x1},     {"INACTIVE", 0x2},
            {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000},
        };
        for (const auto& [word, value] : options)
            if (w == word) {
                bit = value;
                return true;
            }
        return false;
    }

    // Options after an item or pop-up, separated by commas or blanks, on the statement's line.
    void menuOptions(int line, uint32_t& flags)
    {
        for (;;) {
            optionalComma();
            uint32_t bit = 0;
            // The first token that is no option on this line ends the list. It is left for the
            // caller, which expects a new statement, a block or the END there.
            if (peek().kind != Token::Ident || peek().line != line || !MenuOption(Upper(peek().text), bit))
                return;
            flags |= bit;
            ++m_p;
        }
    }

    // A BEGIN ... END block of menu statements, the opener at the cursor.
    bool menuBlock(std::string& error, int line, int depth, std::vector<MenuItemTemplate>& out)
    {
        // The menu's own block has depth 0, so 16 levels pass and the next is refused. This also
        // bounds the recursion.
        if (depth >= kMaxMenuDepth)
            return fail(error, line, "menu nested too deep");
        ++m_p;
        while (!isClose(peek())) {
            const Token& t = peek();
            if (t.kind == Token::End)
                return fail(error, line, "MENU without its END");
            const std::string w = t.kind == Token::Ident ? Upper(t.text) : "";
            const int itemLine = t.line;
            MenuItemTemplate it;
            ++m_p;
            if (w == "MENUITEM") {
                // A separator has neither text nor id, so it must be told apart before the text is
                // demanded.
                if (peek().kind == Token::Ident && Upper(peek().text) == "SEPARATOR") {
                    ++m_p;
                    it.flags = 0x800; // MF_SEPARATOR
                } else {
                    if (peek().kind != Token::String)
                        return fail(error, itemLine, "MENUITEM without its text");
                    it.text = m_t[m_p++].text;
                    optionalComma();
                    long id = 0;
                    // The line test keeps an item without an id from using the first word of the
                    // next statement. An unresolvable symbol is an error here, as the item could
                    // not be matched to a command.
                    if (peek().line != itemLine || !expression(id))
                        return fail(error, itemLine, "MENUITEM \"" + it.text + "\" without a known id");
                    it.id = static_cast<int>(id);
                    menuOptions(itemLine, it.flags);
                }
            } else if (w == "POPUP") {
                if (peek().kind != Token::String)
                    return fail(error, itemLine, "POPUP without its text");
                it.text = m_t[m_p++].text;
                // Set before the options are or-ed in, so a grayed pop-up ends with 0x10 | 0x1 =
                // 0x11.
                it.flags = 0x10; // MF_POPUP
                menuOptions(itemLine, it.flags);
                if (!isOpen(peek()))
                    return fail(error, itemLine, "POPUP \"" + it.text + "\" without its block");
                // The recursion fills this item's own list and returns with the cursor behind the
                // inner END. Errors inside name the pop-up's line.
                if (!menuBlock(error, itemLine, depth + 1, it.items))
                    return false;
            } else {
                return fail(error, itemLine, "unknown menu statement '" + t.text + "'");
            }
            out.push_back(std::move(it));
        }
        ++m_p;
        return true;
    }

    bool stringTable(std::string& error)
    {
        // run() has already taken the keyword, so its line is that of the token before the cursor.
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
            // An unknown symbol stops the parse instead of dropping the text unnoticed. Ids must
            // lie between 0 and 65535.
            if (!expression(id) || id < 0 || id > 0xFFFF)
                return fail(error, start.line, "string id '" + start.text + "' is not a known number");
            if (peek().kind == Token::Punct && peek().text == ",")
                ++m_p;
            if (peek().kind != Token::String)
                return fail(error, start.line, "string id without its text");
            std::string text;
            // Adjacent strings are joined, so a long text can be split: "ab" "cd" is stored as
            // abcd. The next entry starts with its id, which ends the loop.
            while (peek().kind == Token::String)
                text += m_t[m_p++].text;
            // The last text wins for a repeated id, across all string tables and included scripts.
            m_out.strings[static_cast<uint32_t>(id)] = std::move(text);
        }
        ++m_p;
        return true;
    }

    std::vector<Token> m_t;
    size_t m_p = 0;
    // Shared by the parsers of one script, including those made for symbol values, so a symbol
    // resolved by one is known to the others.
    ResourceScript& m_out;
    std::map<std::string, std::string> m_raw;
    // Set only in a parser made for a symbol's value. It points to the parser that holds the
    // definitions, which outlives it on the stack.
    Parser* m_outer = nullptr;
    // How many definitions deep this parser is, whereas m_nesting counts the signs and parentheses
    // within one expression.
    int m_depth = 0;
    int m_nesting = 0;
};

// Collects the #defines of the headers a script includes (and of the headers they include),
// and keeps the included resource scripts (files named ".rc") for their resources. Each file is
// read once per script, however often it is included; a file that includes itself, directly or
// through others, is refused.
bool IsScriptName(const std::string& name)
{
    // The length test comes first because size() - 3 would wrap for a shorter name and make substr
    // throw. Any case is accepted, so "APP.RC" counts too.
    return name.size() >= 3 && Upper(name.substr(name.size() - 3)) == ".RC";
}

// Walks the include tree depth first. Definitions from all files end up in one map, while the
// tokens of included scripts are set aside for a later pass. The reader and the map are held by
// reference and must outlive the collector.
class IncludeCollector {
public:
    IncludeCollector(const IncludeReader& include, std::map<std::string, std::string>& raw)
        : m_include(include), m_raw(raw)
    {
    }

    bool read(const std::string& name, const std::string& includer, std::string& error)
    {
        // This test must come before the read-once test below, which would skip a file that is
        // still open and so hide the cycle.
        for (const std::string& open : m_open)
            if (open == name) {
                error = "include cycle: \"" + name + "\" is included again by \"" + includer + "\"";
                return false;
            }
        std::string text;
        // Files that cannot be read, repeat includes and files nested too deep are passed over
        // without an error. The depth is tested first, so a file refused for depth is not marked
        // as read and can still be reached by a shorter path.
        if (m_open.size() > 8 || !m_read.insert(name).second || !m_include || !m_include(name, text))
            return true;
        Lexer lex(text, true);
        std::vector<Token> tokens;
        std::string lexError;
        // A plain header may hold code that this lexer cannot finish. Its failure counts only for
        // a script, and the definitions found up to that point are used.
        const bool lexed = lex.run(tokens, lexError);
        m_open.push_back(name);
        for (const std::string& inner : lex.includes)
            if (!read(inner, name, error))
                return false;
        m_open.pop_back();
        // Stored after the inner files, so a file's own definition replaces one from a file it
        // includes.
        for (auto& [k, v] : lex.defines)
            m_raw[k] = v;
        if (IsScriptName(name)) {
            if (!lexed) {
                error = "\"" + name + "\": " + lexError;
                return false;
            }
            // Added after the recursion, which puts an included script ahead of its includer, so
            // the includer's entries later overwrite.
            scripts.push_back({name, std::move(tokens)});
        }
        return true;
    }

    // The included resource scripts (".rc"), innermost first, each with its tokens; their
    // resources are read after every #define is known.
    std::vector<std::pair<std::string, std::vector<Token>>> scripts;

private:
    const IncludeReader& m_include;
    std::map<std::string, std::string>& m_raw;
    // The current path through the include tree. A name leaves it when its file is done, so two
    // files may include the same third one without forming a cycle.
    std::vector<std::string> m_open; // the headers being read, outermost first
    std::set<std::string> m_read;
};

} // namespace

// Works in two passes: first gather all definitions, then read the resources, so an id may be
// defined after its use or in another file. out is not cleared here, and after a failure it keeps
// what was read before the error.
bool ParseResourceScript(const std::string& text, const IncludeReader& include, ResourceScript& out,
                         std::string& error)
{
    Lexer lex(text, true);
    std::vector<Token> tokens;
    if (!lex.run(tokens, error))
        return false;
    std::map<std::string, std::string> raw;
    IncludeCollector headers(include, raw);
    for (const std::string& name : lex.includes)
        if (!headers.read(name, "the script", error))
            return false;
    // The script's own definitions go in last and so replace those of its headers.
    for (auto& [k, v] : lex.defines)
        raw[k] = v;
    // Included scripts first, so that the including script's own entries win over theirs.
    for (auto& [name, included] : headers.scripts) {
        // Each parser gets a copy of the complete map, so an included script also sees definitions
        // made by the script that includes it.
        Parser inner(std::move(included), out, raw);
        if (!inner.run(error)) {
            error = "\"" + name + "\": " + error;
            return false;
        }
    }
    Parser parser(std::move(tokens), out, raw);
    // Resolves every definition, used or not, so out.symbols lists them all for the caller. The
    // result is ignored because a definition may be empty or a string, which is no error.
    for (auto& [k, v] : raw) {
        long value = 0;
        parser.symbol(k, value);
    }
    return parser.run(error);
}

} // namespace vt::win32
