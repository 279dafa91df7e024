// Catalogues and what a Text shows with them: translation, fallback, templates, bad files, the
// atlas asked for the shown characters, and a translation that is too long for its rect.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/input/script_source.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_renderer.h"
#include "support/headless_imgui.h"
#include "ui_test_world.h"

using namespace engine;
using namespace ui_test;

namespace {

namespace fs = std::filesystem;

// The tests that measure or draw glyphs skip themselves when this is false, as they cannot run
// without the font file.
bool haveFont() { return fs::exists(kDefaultUiFont); }

// Catalogues in a folder of their own; the test ends with no translation at all (an empty
// Chinese catalogue), as every other test expects.
struct Catalogues : testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("tt_lang_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::create_directories(dir);
        write("zh", "{}");
        write("en", R"({"开始": "Start", "第{0}关": "Level {0}", "{0}胜{1}负": "{1} lost, {0} won",
                        "胜": "Won {0} and {0}"})");
    }
    void TearDown() override {
        ASSERT_TRUE(useLanguage(dir, "zh"));
        fs::remove_all(dir);
    }
    void write(const std::string& code, const std::string& text) {
        std::ofstream(dir / (code + ".json")) << text;
    }
};

// trFormat looks up the whole template first and then fills the marks of the translation:
// "{0}胜{1}负" becomes "{1} lost, {0} won", and with 7 and 2 that reads "2 lost, 7 won". The marks
// are filled in one pass, so braces inside an argument stay as they are.
TEST_F(Catalogues, TranslateKnownKeysPassTheRestAndFillTemplateMarks) {
    // Compared relative to its start, because the counter belongs to the process and earlier tests
    // may have moved it.
    const unsigned before = languageGeneration();
    ASSERT_TRUE(useLanguage(dir, "en"));
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_EQ(languageGeneration(), before + 1);
    EXPECT_EQ(tr("开始"), "Start");
    EXPECT_EQ(tr("没有的"), "没有的") << "an unknown key is shown as it stands";
    EXPECT_EQ(tr("12:30"), "12:30");
    EXPECT_EQ(trFormat("第{0}关", {"3"}), "Level 3");
    EXPECT_EQ(trFormat("{0}胜{1}负", {"7", "2"}), "2 lost, 7 won") << "marks in any order";
    EXPECT_EQ(trFormat("胜", {"x"}), "Won x and x") << "a mark used twice";
    EXPECT_EQ(trFormat("第{0}关", {"{0}"}), "Level {0}") << "an argument is not a mark again";
    EXPECT_EQ(trFormat("未知{0}", {"5"}), "未知5") << "an unknown template still takes its marks";

    // The Chinese catalogue is empty, so each key falls back to itself, and a template key still
    // gets its marks filled.
    ASSERT_TRUE(useLanguage(dir, "zh"));
    EXPECT_EQ(tr("开始"), "开始");
    EXPECT_EQ(trFormat("第{0}关", {"3"}), "第3关");
}

TEST_F(Catalogues, ABadFileLeavesTheCurrentCatalogueAndSaysWhy) {
    ASSERT_TRUE(useLanguage(dir, "en"));
    write("bad", "{\"开始\": ");
    write("list", "[\"开始\"]");
    const struct {
        const char* code;
        const char* says;
    } cases[] = {
        {"bad", "is not a JSON object"},
        {"list", "is not a JSON object"},
        {"fr", "cannot read"},
    };
    for (const auto& c : cases) {
        const unsigned generation = languageGeneration();
        std::string error;
        EXPECT_FALSE(useLanguage(dir, c.code, &error)) << c.code;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.code << ": " << error;
        EXPECT_NE(error.find(c.code), std::string::npos) << "names the file: " << error;
        EXPECT_EQ(currentLanguage(), "en") << c.code;
        EXPECT_EQ(tr("开始"), "Start") << c.code;
        EXPECT_EQ(languageGeneration(), generation) << "nothing to redo: " << c.code;
    }
}

TEST_F(Catalogues, TheShippedCataloguesLoad) {
    // Uses the catalogues in the source tree, not the fixture's folder, so changing these entries
    // there fails this test.
    const fs::path lang = fs::path(TT_SOURCE_DIR) / "assets" / "lang";
    std::string error;
    ASSERT_TRUE(useLanguage(lang, "en", &error)) << error;
    EXPECT_EQ(tr("开始比赛"), "Play");
    EXPECT_EQ(trFormat("第{0}关", {"4"}), "Level 4");
    ASSERT_TRUE(useLanguage(lang, "zh", &error)) << error;
    EXPECT_EQ(tr("开始比赛"), "开始比赛");
}

// The first two letters decide, in either case, and whatever does not start with zh gives English,
// including an empty name or a lone "z".
TEST(SystemLanguage, IsChineseOnlyForAChineseLocale) {
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {{"zh_CN.UTF-8", "zh"}, {"zh-TW", "zh"}, {"ZH", "zh"}, {"en_GB.UTF-8", "en"},
                 {"C", "en"},           {"", "en"},      {"z", "en"},  {"de_DE", "en"}};
    for (const auto& c : cases) EXPECT_EQ(languageOfLocale(c.locale), c.code) << c.locale;

    // LC_ALL before LC_MESSAGES before LANG; unset or empty ones are passed over.
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // Kept apart from the saved text, because a variable that was unset must be unset again and
    // not left empty.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        // Copied at once, since a later setenv may invalidate the pointer that getenv returned.
        if (v) saved[i] = v;
    }
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    // The empty LC_ALL is skipped, so the Chinese LC_MESSAGES wins over the English LANG.
    EXPECT_EQ(systemLanguage(), "zh");
    ::setenv("LC_ALL", "C", 1);
    // "C" is not empty, so LC_ALL now decides although LC_MESSAGES is still Chinese.
    EXPECT_EQ(systemLanguage(), "en");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "zh_TW", 1);
    EXPECT_EQ(systemLanguage(), "zh");
    // The environment is shared by the process, so it is restored for later tests. The checks
    // above are EXPECTs, which do not return early, so a failed one still gets here.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            ::setenv(vars[i], saved[i].c_str(), 1);
        else
            ::unsetenv(vars[i]);
    }
}

const std::string kPanel = scene(canvas(
    "Canvas", widget("Title", 0, 200, 600, 80, R"({"type": "Text", "fields": {"text": "开始"}})") +
                  "," +
                  widget("Hidden", 0, 0, 600, 80, R"({"type": "Text", "fields": {"text": "胜"}})",
                         "", false)));

TEST_F(Catalogues, ATextShowsItsTranslationAndScriptsExpectWhatIsShown) {
    UiWorld w;
    w.load(kPanel);
    Text& title = *w.at("Canvas/Title").getComponent<Text>();
    EXPECT_EQ(title.shown(), "开始") << "no catalogue: the text itself";
    ASSERT_TRUE(useLanguage(dir, "en"));
    EXPECT_EQ(title.shown(), "Start");
    EXPECT_EQ(title.text, "开始") << "the scene's key stays";
    title.text = "第{0}关";
    EXPECT_EQ(title.shown(), "Level {0}") << "a changed text is shown anew";

    title.text = "开始";
    auto run = [&](const std::string& line) {
        std::string error;
        auto parsed = parseScript(line, "t.txt", error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return std::string("unparsed");
        ScriptSource& s = w.stage.addSource(std::make_unique<ScriptSource>(std::move(*parsed)));
        for (int i = 0; i < 5 && s.state() == ScriptSource::State::Running; ++i) w.step();
        return s.finished() ? std::string()
               : s.failed() ? s.failure()
                            : std::string("still running");
    };
    EXPECT_EQ(run("expect text Canvas/Title \"Start\""), "");
    EXPECT_NE(run("expect text Canvas/Title \"开始\""), "") << "an English run expects English";
}

using testing_support::HeadlessImGui;

UiRenderer::Options rendererOptions() {
    UiRenderer::Options options;
    // Gives every texture the same fixed id, so drawing needs no uploaded textures.
    options.textureId = [](const TextureRef&) { return reinterpret_cast<ImTextureID>(9); };
    return options;
}

// The catalogue maps both texts to characters that no text of the scene contains. The check that 赢
// is absent before the switch proves that the second draw brought it in.
TEST_F(Catalogues, TheAtlasHoldsTheShownCharactersOfHiddenTextsTooAfterASwitch) {
    if (!haveFont()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    write("xx", R"({"开始": "赢", "胜": "负"})");
    UiWorld w;
    w.load(kPanel);
    UiRenderer renderer(rendererOptions());
    HeadlessImGui imgui({1280, 720});
    renderer.drawImGui(w.rt, {1280, 720});
    EXPECT_TRUE(renderer.fonts().has(U'开'));
    EXPECT_TRUE(renderer.fonts().has(U'胜')) << "a hidden panel's text, asked for with its scene";
    EXPECT_FALSE(renderer.fonts().has(U'赢'));

    ASSERT_TRUE(useLanguage(dir, "xx"));
    renderer.drawImGui(w.rt, {1280, 720});
    EXPECT_TRUE(renderer.fonts().has(U'赢')) << "the shown text's characters";
    EXPECT_TRUE(renderer.fonts().has(U'负')) << "the hidden text's translation, before it opens";
}

// fittedSize takes the full size, whether to wrap, and the rect's width and height, and returns
// the size to draw at. The widths are fractions of the measured natural width, so the test does
// not depend on exact glyph widths.
TEST(TextFit, AnOverlongTextShrinksToItsRectButNoFurtherThanTheLeastSize) {
    if (!haveFont()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    UiFonts fonts;
    const std::string long1 = "Buy one, then tap Select to play with it";
    fonts.require(long1);
    fonts.update();
    const ImFont& font = *fonts.font(32.0f);
    const float natural = font.CalcTextSizeA(32.0f, FLT_MAX, 0.0f, long1.c_str()).x;
    // At 300 or more, the 50 wide rect further down would need less than a sixth of the full size.
    ASSERT_GT(natural, 300.0f);

    EXPECT_EQ(UiRenderer::fittedSize(font, long1, 32.0f, false, natural + 2.0f, 40.0f), 32.0f)
        << "a text that fits keeps its size";
    const float fitted = UiRenderer::fittedSize(font, long1, 32.0f, false, natural * 0.8f, 40.0f);
    EXPECT_LT(fitted, 32.0f);
    EXPECT_LE(font.CalcTextSizeA(fitted, FLT_MAX, 0.0f, long1.c_str()).x, natural * 0.8f + 1.0f);
    // Four fifths of the width calls for about 32 * 0.8 = 25.6, so a result of 24 or less would
    // have shrunk too far.
    EXPECT_GT(fitted, 32.0f * 0.75f) << "no smaller than needed";
    // Starts as true so that the false below has to come from the call.
    bool overflows = true;
    UiRenderer::fittedSize(font, long1, 32.0f, false, natural * 0.8f, 40.0f, &overflows);
    EXPECT_FALSE(overflows);
    EXPECT_FLOAT_EQ(UiRenderer::fittedSize(font, long1, 32.0f, false, 50.0f, 40.0f, &overflows),
                    32.0f * UiRenderer::kLeastFit);
    EXPECT_TRUE(overflows) << "even the least size is too wide";
    // Of two lines the wider one decides.
    const float twoLines =
        UiRenderer::fittedSize(font, "Go\n" + long1, 32.0f, false, natural * 0.8f, 80.0f);
    EXPECT_FLOAT_EQ(twoLines, fitted);

    // Wrapped: at full size it takes three lines of 200; in a rect two lines high it gets smaller
    // until the lines fit.
    const float w = natural / 2.6f;
    // The width is natural / 2.6, so the text needs at least three lines, 96 high at full size,
    // against the 64 available.
    const float shrunk = UiRenderer::fittedSize(font, long1, 32.0f, true, w, 64.0f);
    EXPECT_LT(shrunk, 32.0f);
    EXPECT_GE(shrunk, 32.0f * UiRenderer::kLeastFit);
    // A height of 200 has room for six lines of 32, so nothing needs to shrink.
    EXPECT_EQ(UiRenderer::fittedSize(font, long1, 32.0f, true, w, 200.0f), 32.0f);
}

// The label is 200 wide around 640, so its text has to stay between 540 and 740, which are also
// screen pixels at this window size. Its green colour is what picks its vertices out of the draw
// list.
TEST_F(Catalogues, ALongTranslationIsDrawnInsideItsRect) {
    if (!haveFont()) GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    write("long", R"({"开始": "Start the match right now"})");
    ASSERT_TRUE(useLanguage(dir, "long"));
    UiWorld w;
    w.load(scene(canvas("Canvas", widget("Label", 0, 0, 200, 60,
                                         R"({"type": "Text", "fields": {"text": "开始",
                                             "fontSize": 32, "color": "#00FF00"}})"))));
    UiRenderer renderer(rendererOptions());
    HeadlessImGui imgui({1280, 720});
    renderer.drawImGui(w.rt, {1280, 720});  // builds the atlas
    ImGui::Render();
    // Starts a second frame, so that the vertices measured below come from a draw with the atlas
    // already built.
    ImGui::NewFrame();
    renderer.drawImGui(w.rt, {1280, 720});
    ImGui::Render();
    const ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // Starts inside out, so if no green vertex is found minX stays above maxX and the assertion
    // after the loop fails.
    float minX = 1e9f, maxX = -1e9f;
    for (const ImDrawVert& v : list.VtxBuffer)
        if (v.col == IM_COL32(0, 255, 0, 255)) {
            minX = std::min(minX, v.pos.x);
            maxX = std::max(maxX, v.pos.x);
        }
    ASSERT_LT(minX, maxX) << "the text was drawn";
    EXPECT_GE(minX, 540.0f - 1.0f);
    EXPECT_LE(maxX, 740.0f + 1.0f);
    const Text& t = *w.at("Canvas/Label").getComponent<Text>();
    // The draw leaves the size it used in the Text, which shows that the text was shrunk and not
    // merely cut off at the rect.
    EXPECT_LT(t.fit.fitted, 32.0f);
    EXPECT_GE(t.fit.fitted, 32.0f * UiRenderer::kLeastFit);
}

}  // namespace
