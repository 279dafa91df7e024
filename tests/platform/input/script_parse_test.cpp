/*
 * Checks how script text becomes a list of commands with typed arguments, options and line
 * numbers, and which message a bad line gives. A small helper runs the parser under a fixed file
 * name, with the standard command table unless a case passes its own. Nothing is executed: the
 * cases look at the parsed commands or at the start of the error text. The last case extends a
 * copy of the table to check keyword options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/script.h"

using namespace engine;

namespace {

// The fixed file name lets the tables below spell out messages from "t.txt:" on. On failure the
// result is empty and the reason is in error.
std::optional<Script> parse(std::string_view text, std::string& error,
                            const ScriptCommandTable& table = ScriptCommandTable::standard()) {
    return parseScript(text, "t.txt", error, table);
}

}  // namespace

TEST(ScriptParse, EachCommandReadsItsArguments) {
    // Each argument takes the kind its command asks for, not the one its spelling suggests:
    // "frames 10" gives a whole number, while "pointer down 640 360" and "expect timescale 0" give
    // floating-point values. Inside quotes a # is text, outside it starts a comment.
    struct Case {
        const char* line;
        const char* name;
        std::vector<ScriptValue> args;
    } cases[] = {
        {"frames 10", "frames", {std::int64_t{10}}},
        {"frames 0", "frames", {std::int64_t{0}}},
        {"seconds 1.5", "seconds", {1.5}},
        {"key down Escape", "key down", {Key::Escape}},
        {"key up LeftShift", "key up", {Key::LeftShift}},
        {"key tap space", "key tap", {Key::Space}},
        {"pointer down 640 360", "pointer down", {640.0, 360.0}},
        {"pointer move -5 2.5", "pointer move", {-5.0, 2.5}},
        {"pointer up 0 0", "pointer up", {0.0, 0.0}},
        {"click Canvas/Menu/Play", "click", {std::string("Canvas/Menu/Play")}},
        {"click \"Canvas/Play Button\"", "click", {std::string("Canvas/Play Button")}},
        {"expect active Canvas/Menu", "expect active", {std::string("Canvas/Menu")}},
        {"expect inactive Canvas/Dialog", "expect inactive", {std::string("Canvas/Dialog")}},
        {R"(expect text Canvas/Title "say \"hi\" \\ 你好")",
         "expect text",
         {std::string("Canvas/Title"), std::string("say \"hi\" \\ 你好")}},
        {R"(expect text A "two\nlines # not a comment")",
         "expect text",
         {std::string("A"), std::string("two\nlines # not a comment")}},
        {"expect text A \"\"", "expect text", {std::string("A"), std::string()}},
        {"expect scene GamePlay", "expect scene", {std::string("GamePlay")}},
        {"expect timescale 0", "expect timescale", {0.0}},
        {"quit", "quit", {}},
        {"\t frames   3   # then look", "frames", {std::int64_t{3}}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = parse(c.line, error);
        // Fatal, because the lines below read through the result.
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->commands.size(), 1u) << c.line;
        const ScriptCommand& cmd = script->commands[0];
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.args, c.args) << c.line;
        // Each parsed command must carry its handler, or it could be read but not run.
        EXPECT_NE(cmd.exec, nullptr) << c.line;
    }
}

TEST(ScriptParse, BadLinesAreReportedWithFileAndLine) {
    // A wrong second word lists the commands that share the first one. Value errors end with the
    // usage line. An escaped quote does not close a text, so Hello\" still counts as unterminated.
    // In the last entry the comment and the blank line are counted, which puts the bad line at 4.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"jump 3", "t.txt:1: unknown command 'jump'"},
        {"key hold A", "t.txt:1: unknown command 'key hold': expected key down, key up or key tap"},
        {"expect",
         "t.txt:1: unknown command 'expect': expected expect active, expect inactive, expect text, "
         "expect scene, expect interactable, expect disabled or expect timescale"},
        {"frames", "t.txt:1: missing argument (usage: frames N)"},
        {"frames 1 2", "t.txt:1: unexpected argument '2' (usage: frames N)"},
        {"quit now", "t.txt:1: unexpected argument 'now' (usage: quit)"},
        {"frames -1",
         "t.txt:1: bad number '-1': expected a whole number, 0 or more (usage: frames N)"},
        {"frames 1.5",
         "t.txt:1: bad number '1.5': expected a whole number, 0 or more (usage: frames N)"},
        {"frames ten",
         "t.txt:1: bad number 'ten': expected a whole number, 0 or more (usage: frames N)"},
        {"seconds -0.5",
         "t.txt:1: bad number '-0.5': expected seconds, 0 or more (usage: seconds S)"},
        {"seconds inf", "t.txt:1: bad number 'inf' (usage: seconds S)"},
        {"seconds 1s", "t.txt:1: bad number '1s' (usage: seconds S)"},
        {"pointer down 10", "t.txt:1: missing argument (usage: pointer down X Y)"},
        {"pointer move 10 x", "t.txt:1: bad number 'x' (usage: pointer move X Y)"},
        {"key down Foo", "t.txt:1: unknown key 'Foo' (usage: key down NAME)"},
        {"key tap", "t.txt:1: missing argument (usage: key tap NAME)"},
        {"expect text A Hello",
         "t.txt:1: expected a quoted text, got 'Hello' (usage: expect text PATH \"TEXT\")"},
        {"expect text A", "t.txt:1: missing argument (usage: expect text PATH \"TEXT\")"},
        {"expect text A \"Hello", "t.txt:1: unterminated quote"},
        {"expect text A \"Hello\\\"", "t.txt:1: unterminated quote"},
        {"expect text A \"a\\qb\"", "t.txt:1: unknown escape '\\q' in quoted text"},
        {"expect text A \"x\"y", "t.txt:1: expected a blank after the closing quote"},
        {"expect text A x\"y\"", "t.txt:1: stray quote in 'x\"y\"'"},
        {"click \"\"",
         "t.txt:1: expected a name, got an empty text (usage: click PATH [dx X] [dy Y])"},
        {"expect timescale fast", "t.txt:1: bad number 'fast' (usage: expect timescale V)"},
        {"# intro\n\nframes 1\n   frames x\nframes 2", "t.txt:4: bad number 'x'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text;
        // Compares the beginning only, so an entry may leave out the usage part, as several do.
        EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error) << c.text;
    }
}

TEST(ScriptParse, KeepsLineNumbersAndTextAcrossCommentsBlankLinesAndCrlf) {
    std::string error;
    auto script = parse(
        "\xEF\xBB\xBF# menu test\r\n\r\nkey tap Escape\r\n   # indented comment\r\n"
        "frames 2 # let it settle\r\nexpect scene Menu",
        error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->file, "t.txt");
    ASSERT_EQ(script->commands.size(), 3u);
    EXPECT_EQ(script->commands[0].line, 3);
    // The stored text must not keep the carriage return, nor, for the next command, the comment
    // and the blanks before it.
    EXPECT_EQ(script->commands[0].text, "key tap Escape");
    EXPECT_EQ(script->commands[1].line, 5);
    EXPECT_EQ(script->commands[1].text, "frames 2");
    EXPECT_EQ(script->commands[2].line, 6);
    EXPECT_EQ(script->commands[2].args, std::vector<ScriptValue>{std::string("Menu")});

    // Reuses the error variable, so the message must be set anew by the failing call. There is no
    // line number because nothing was read.
    EXPECT_FALSE(loadScript("/nonexistent/s.txt", error));
    EXPECT_EQ(error, "/nonexistent/s.txt: cannot read the script");
}

TEST(ScriptParse, AddedCommandsTakeKeywordOptions) {
    // A copy, so adding to it leaves the table returned by standard() as it was, which the last
    // check confirms.
    ScriptCommandTable table = ScriptCommandTable::standard();
    // Gives the two-word name, the usage text, the required arguments in order, the options with
    // their value kinds, and the handler. The handler does not run here.
    table.add({"wait-until level",
               "wait-until level NAME [timeout S]",
               {ScriptArgKind::Word},
               {{"timeout", ScriptArgKind::Seconds}},
               [](ScriptContext&) { return ScriptStep::Next; }});
    std::string error;
    auto script = parse("wait-until level Menu timeout 2.5\nwait-until level Menu", error, table);
    ASSERT_TRUE(script) << error;
    // Options are kept apart from the positional arguments as pairs of name and value, and the
    // second command, written without one, has an empty list.
    ASSERT_EQ(script->commands[0].options.size(), 1u);
    EXPECT_EQ(script->commands[0].options[0].first, "timeout");
    EXPECT_EQ(script->commands[0].options[0].second, ScriptValue{2.5});
    EXPECT_TRUE(script->commands[1].options.empty());

    // An option needs a value and may appear once. A word that is not an option of the command
    // reads as a surplus argument, and option values follow the same rules as positional ones, so
    // -1 seconds is refused.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait-until level Menu timeout", "t.txt:1: missing value after 'timeout'"},
        {"wait-until level Menu timeout 1 timeout 2", "t.txt:1: 'timeout' given twice"},
        {"wait-until level Menu delay 1", "t.txt:1: unexpected argument 'delay'"},
        {"wait-until level Menu timeout -1", "t.txt:1: bad number '-1': expected seconds"},
    };
    // Passes the extended table; with the default one each line would fail earlier, as an unknown
    // command.
    for (const auto& c : cases) {
        EXPECT_FALSE(parse(c.text, error, table)) << c.text;
        EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error) << c.text;
    }
    // The standard table itself is untouched.
    EXPECT_FALSE(parse("wait-until level Menu", error));
}
