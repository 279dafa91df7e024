/*
 * Checks a script's text line by line and turns it into commands ready to run. A line is split
 * into tokens, its first one or two words pick an entry in the command table, and the remaining
 * tokens are converted to typed values by the kinds that entry lists. No command runs here; the
 * entry's function pointer is just copied into the result. The helpers return bare messages, and
 * parseScript puts the file and line in front of the first one and stops.
 */
#include "platform/input/script.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "platform/input/text_lines.h"

namespace engine {

namespace {

// The quoted flag has to travel with the text, because "timeout" in quotes is a value while the
// bare word can be an option keyword.
struct Token {
    std::string text;
    bool quoted = false;
};

// A line split into tokens; `error` is set instead when the line cannot be split.
struct Tokens {
    std::vector<Token> tokens;
    // For "key down A # go" this is 11. Left at npos, it makes the caller's substr take the whole
    // line.
    std::size_t commentAt = std::string_view::npos;  // where a "#" comment starts
    std::string error;
};

// Words separated by blanks; "..." is one token with \" \\ \n escapes; a "#" that starts a token
// (outside quotes) comments out the rest of the line.
Tokens tokenize(std::string_view line) {
    Tokens out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] == '#') {
            out.commentAt = i;
            break;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                // A backslash at the very end of the line leaves closed false, so it is reported
                // as an unterminated quote.
                if (i >= line.size()) break;
                char e = line[i++];
                if (e == '"' || e == '\\') {
                    token.text += e;
                } else if (e == 'n') {
                    token.text += '\n';
                } else {
                    out.error = std::string("unknown escape '\\") + e +
                                "' in quoted text (write \\\" for a quote, \\\\ for a backslash)";
                    return out;
                }
            }
            if (!closed) {
                out.error = "unterminated quote";
                return out;
            }
            // Rejects "a"b instead of reading it as two tokens.
            if (i < line.size() && !isBlank(line[i])) {
                out.error = "expected a blank after the closing quote";
                return out;
            }
        } else {
            std::size_t start = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            token.text = std::string(line.substr(start, i - start));
            // A word that starts with a quote took the branch above, so a quote found here is
            // inside the word, as in ab"c.
            if (token.text.find('"') != std::string::npos) {
                out.error = "stray quote in '" + token.text + "' (a quoted text starts a word)";
                return out;
            }
        }
        // An empty pair of quotes still adds a token, with empty text; convert decides whether the
        // argument allows that.
        out.tokens.push_back(std::move(token));
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole token has to be the number: "5s" fails the end check, and from_chars takes no leading
// blank or plus sign.
template <class T>
bool parseWhole(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Converts one token to the kind asked for; an error message (without usage) when it does not fit.
std::optional<std::string> convert(const Token& token, ScriptArgKind kind, ScriptValue& out) {
    switch (kind) {
        // Parsed as signed so that "-1" is read and then refused by the range test; "1.5" fails
        // because parsing stops at the point.
        case ScriptArgKind::Count: {
            std::int64_t n = 0;
            if (!parseWhole(token.text, n) || n < 0)
                return "bad number '" + token.text + "': expected a whole number, 0 or more";
            out = n;
            return std::nullopt;
        }
        case ScriptArgKind::Number:
        case ScriptArgKind::Seconds: {
            double v = 0.0;
            // from_chars reads "inf" and "nan" as doubles, hence the extra test.
            if (!parseWhole(token.text, v) || !std::isfinite(v))
                return "bad number '" + token.text + "'";
            if (kind == ScriptArgKind::Seconds && v < 0.0)
                return "bad number '" + token.text + "': expected seconds, 0 or more";
            out = v;
            return std::nullopt;
        }
        case ScriptArgKind::KeyName: {
            auto key = keyFromName(token.text);
            if (!key) return "unknown key '" + token.text + "'";
            out = *key;
            return std::nullopt;
        }
        case ScriptArgKind::Word:
            if (token.text.empty()) return std::string("expected a name, got an empty text");
            out = token.text;
            return std::nullopt;
        case ScriptArgKind::Text:
            if (!token.quoted) return "expected a quoted text, got '" + token.text + "'";
            out = token.text;
            return std::nullopt;
    }
    return std::string("unknown argument kind");
}

// Checks one line against the table; an error message when it does not fit.
std::optional<std::string> parseCommand(const std::vector<Token>& tokens,
                                        const ScriptCommandTable& table, ScriptCommand& cmd) {
    // Expects at least one token; the caller skips this for blank and comment-only lines.
    const ScriptCommandSpec* entry = nullptr;
    std::size_t used = 1;
    // The two-word name is tried first, so it wins if the table also has a command named by the
    // first word alone. used is the number of tokens the name took, and arguments start there.
    if (tokens.size() >= 2 && !tokens[1].quoted)
        if ((entry = table.find(tokens[0].text + " " + tokens[1].text))) used = 2;
    if (!entry) entry = table.find(tokens[0].text);
    if (!entry) {
        auto forms = table.namesStartingWith(tokens[0].text);
        std::string written = tokens[0].text;
        if (tokens.size() >= 2) written += " " + tokens[1].text;
        if (forms.empty()) return "unknown command '" + tokens[0].text + "'";
        std::string list;
        // Joins the names as "a", "a or b" or "a, b or c".
        for (std::size_t i = 0; i < forms.size(); ++i)
            list += (i == 0 ? "" : i + 1 == forms.size() ? " or " : ", ") + std::string(forms[i]);
        return "unknown command '" + written + "': expected " + list;
    }
    const std::string usage = " (usage: " + entry->usage + ")";
    cmd.name = entry->name;
    cmd.exec = entry->exec;

    std::size_t next = used;
    // Arguments go strictly by position, so an option keyword standing where an argument is due is
    // taken as that argument.
    for (ScriptArgKind kind : entry->args) {
        if (next >= tokens.size()) return "missing argument" + usage;
        ScriptValue value;
        if (auto err = convert(tokens[next++], kind, value)) return *err + usage;
        cmd.args.push_back(std::move(value));
    }
    // What is left must be KEYWORD VALUE pairs; each pass takes one pair or returns an error.
    while (next < tokens.size()) {
        const Token& word = tokens[next++];
        auto option =
            std::find_if(entry->options.begin(), entry->options.end(),
                         [&](const auto& o) { return !word.quoted && o.keyword == word.text; });
        if (option == entry->options.end())
            return "unexpected argument '" + word.text + "'" + usage;
        bool given = std::any_of(cmd.options.begin(), cmd.options.end(),
                                 [&](const auto& o) { return o.first == word.text; });
        if (given) return "'" + word.text + "' given twice" + usage;
        if (next >= tokens.size()) return "missing value after '" + word.text + "'" + usage;
        ScriptValue value;
        if (auto err = convert(tokens[next++], option->kind, value)) return *err + usage;
        cmd.options.emplace_back(word.text, std::move(value));
    }
    return std::nullopt;
}

}  // namespace

void ScriptCommandTable::add(ScriptCommandSpec entry) {
    assert(entry.exec && "a script command needs a run function");
    // Replacing in place keeps the entry's position and keeps names unique, so find can stop at
    // the first match.
    for (auto& c : commands_)
        if (c.name == entry.name) {
            c = std::move(entry);
            return;
        }
    commands_.push_back(std::move(entry));
}

// The pointer goes into the table's vector, so a later add can leave it dangling. The views from
// namesStartingWith have the same limit.
const ScriptCommandSpec* ScriptCommandTable::find(std::string_view name) const {
    for (const auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::string_view> ScriptCommandTable::namesStartingWith(std::string_view first) const {
    std::vector<std::string_view> names;
    for (const auto& c : commands_) {
        std::string_view name = c.name;
        // For "key" this takes "key down" but neither "key" nor "keys down". The size test comes
        // first because it makes the index valid.
        if (name.size() > first.size() && name.starts_with(first) && name[first.size()] == ' ')
            names.push_back(name);
    }
    return names;
}

std::optional<Script> parseScript(std::string_view text, std::string_view file, std::string& error,
                                  const ScriptCommandTable& table) {
    Script script;
    script.file = std::string(file);
    int lineNo = 0;
    for (std::string_view line : splitLines(text)) {
        ++lineNo;
        Tokens t = tokenize(line);
        std::optional<std::string> problem;
        if (!t.error.empty()) problem = t.error;
        ScriptCommand cmd;
        if (!problem && !t.tokens.empty()) problem = parseCommand(t.tokens, table, cmd);
        if (problem) {
            error = script.file + ":" + std::to_string(lineNo) + ": " + *problem;
            return std::nullopt;
        }
        // Blank and comment-only lines give no command but have been counted, so cmd.line matches
        // the file.
        if (t.tokens.empty()) continue;
        cmd.line = lineNo;
        cmd.text = std::string(trimmed(line.substr(0, t.commentAt)));
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::optional<Script> loadScript(const std::filesystem::path& file, std::string& error,
                                 const ScriptCommandTable& table) {
    std::string text;
    if (!readTextFile(file, text)) {
        error = file.string() + ": cannot read the script";
        return std::nullopt;
    }
    return parseScript(text, file.string(), error, table);
}

// The reverse of what tokenize does inside quotes: a"b becomes "a\"b". A line break has to be
// written as \n, since a quoted text cannot span lines.
std::string quoteScriptText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace engine
