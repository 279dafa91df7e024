// The input script language (docs/scripts.md): one command a line, read and checked whole before
// the game runs. Commands come from a table, so a new one is one entry with its run function.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/input/key.h"

namespace engine {

class ScriptContext;

// What a command tells the runner after running in a frame.
enum class ScriptStep {
    Next,  // done: the next command runs now, in the same frame
    Wait,  // not done: run this command again next frame
    Fail,  // failed (ScriptContext::fail): the run ends with exit status 3
    End,   // the script ends here (quit)
};
using ScriptExec = ScriptStep (*)(ScriptContext&);

// The kinds of argument, checked when the script is read.
enum class ScriptArgKind {
    Count,    // whole number, 0 or more
    Number,   // finite decimal number
    Seconds,  // finite decimal number, 0 or more
    KeyName,  // a name of key.h, stored as the Key
    Word,     // one word or a quoted text, not empty (object paths, scene names)
    Text,     // a quoted text only
};

// An argument's value: Count -> int64, Number/Seconds -> double, KeyName -> Key, else string.
using ScriptValue = std::variant<std::int64_t, double, Key, std::string>;

// An optional "KEYWORD VALUE" pair after the arguments, as in "wait-until ... timeout 5".
struct ScriptOptionSpec {
    std::string keyword;
    ScriptArgKind kind;
};

struct ScriptCommandSpec {
    std::string name;   // one or two words: "frames", "key down"
    std::string usage;  // shown in errors: "key down NAME"
    std::vector<ScriptArgKind> args;
    std::vector<ScriptOptionSpec> options;  // each at most once, in any order, after the args
    ScriptExec exec = nullptr;
};

class ScriptCommandTable {
  public:
    // The commands of docs/scripts.md. Copy it to add commands of your own.
    static const ScriptCommandTable& standard();

    // Adds a command, replacing one of the same name.
    void add(ScriptCommandSpec entry);
    // The command of that name ("key down"), or null.
    const ScriptCommandSpec* find(std::string_view name) const;
    // Names of the two-word commands whose first word is `first`, in table order.
    std::vector<std::string_view> namesStartingWith(std::string_view first) const;

  private:
    std::vector<ScriptCommandSpec> commands_;
};

// One checked line of a script.
struct ScriptCommand {
    int line = 0;
    std::string text;  // the line as written, without its comment and outer blanks
    std::string name;
    std::vector<ScriptValue> args;                             // as the entry's argument kinds
    std::vector<std::pair<std::string, ScriptValue>> options;  // those given
    ScriptExec exec = nullptr;
};

struct Script {
    std::string file;  // as it appears in messages
    std::vector<ScriptCommand> commands;
};

// Reads a whole script. On the first bad line returns nullopt and sets `error` to
// "FILE:LINE: message".
std::optional<Script> parseScript(std::string_view text, std::string_view file, std::string& error,
                                  const ScriptCommandTable& table = ScriptCommandTable::standard());
// parseScript on a file's contents; a file that cannot be read is an error naming it.
std::optional<Script> loadScript(const std::filesystem::path& file, std::string& error,
                                 const ScriptCommandTable& table = ScriptCommandTable::standard());

// `text` in script quotes, with \" \\ and \n escaped (for messages that show a text).
std::string quoteScriptText(std::string_view text);

}  // namespace engine
