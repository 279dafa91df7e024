#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An asset folder of its own per test, with a 2x2 texture whose corners tell orientation apart:
// top row red, green; bottom row blue, white (as the PNG file stores it, top row first).
struct AssetFixture : ::testing::Test {
    fs::path root;
    // Held by pointer so that TearDown can end the runtime before the folder is deleted.
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> errors;

    void SetUp() override {
        registerDrawingComponents();
        root = fs::temp_directory_path() /
               ("tt_render_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "textures");
        fs::create_directories(root / "materials");
        // Four RGBA pixels, top row first. Only white has an alpha below 255, so a test can tell
        // whether a crop contains it.
        const std::uint8_t px[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                     0,   0, 255, 255, 255, 255, 255, 128};
        ASSERT_TRUE(stbi_write_png((root / "textures/corners.png").c_str(), 2, 2, 4, px, 8));
        write("textures/broken.png", "not a picture at all");
        write(
            "materials/table.json",
            R"({"name": "Table", "color": "#1E5AA8", "texture": "textures/corners.png", "smoothness": 0.6})");
        rt = std::make_unique<Runtime>();
        rt->setAssetRoot(root);
        log::setSink(
            [this](log::Level, std::string_view line, bool) { errors.emplace_back(line); });
    }
    void TearDown() override {
        log::setSink({});
        rt.reset();
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }

    // A scene of one object per entry of `renderers`, each with a MeshRenderer of those fields.
    bool load(const std::vector<std::string>& renderers) {
        // Builds the JSON text by joining the pieces as they are, so each entry must be a complete
        // JSON object. The objects are named O0, O1 and so on in the order of the list, which is
        // how renderer(i) finds them.
        std::string text = R"({"objects": [)";
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            if (i) text += ",";
            text += R"({"name": "O)" + std::to_string(i) +
                    R"(", "components": [{"type": "MeshRenderer", "fields": )" + renderers[i] +
                    "}]}";
        }
        text += "]}";
        return rt->loadSceneFromJson(Json::parse(text), "Test", "test.json");
    }
    MeshRenderer& renderer(int i) {
        return *rt->findByPath("O" + std::to_string(i))->getComponent<MeshRenderer>();
    }
};

}  // namespace

// Five renderers refer to two materials: by file, by file again, by inline definition, by the name
// that definition made known, and by an inline definition whose name is taken. Comparing the
// references compares identity, not content.
TEST_F(AssetFixture, MaterialsOfTheSameNameAreOneSharedMaterial) {
    ASSERT_TRUE(
        load({R"({"mesh": "box", "material": "materials/table.json"})",
              R"({"mesh": "box", "material": "materials/table.json"})",
              R"({"material": {"name": "Ball", "color": [1, 0.5, 0, 1], "smoothness": 0.8}})",
              R"({"mesh": "sphere", "material": "Ball"})",
              R"({"material": {"name": "Table", "color": "#FF0000"}})"}))
        << (errors.empty() ? "" : errors.back());
    const MaterialRef table = renderer(0).material;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name, "Table");
    EXPECT_NEAR(table->color.b, 0xA8 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(table->smoothness, 0.6f);
    ASSERT_TRUE(table->mainTexture);
    EXPECT_EQ(table->mainTexture->name(), "textures/corners.png");
    EXPECT_EQ(renderer(1).material, table);
    // An inline definition of a live name is that material, not a second one.
    EXPECT_EQ(renderer(4).material, table);
    EXPECT_EQ(renderer(3).material, renderer(2).material);
    EXPECT_EQ(renderer(3).mesh, MeshKind::Sphere);
    EXPECT_FLOAT_EQ(renderer(2).material->color.g, 0.5f);

    // A change at run time reaches every renderer of the material, and the library's lookups.
    table->color = Color{0, 1, 0, 1};
    EXPECT_EQ(renderer(1).materialFor(0).color, Color(0, 1, 0, 1));
    EXPECT_EQ(RenderAssets::of(*rt).findMaterial("Table"), table);
    std::string error;
    // Loading the file again returns the live material with its changed colour and does not go
    // back to the file's values.
    EXPECT_EQ(RenderAssets::of(*rt).loadMaterial("materials/table.json", error), table);

    // A per-renderer copy leaves the shared one alone.
    Material& own = renderer(1).instanceMaterial();
    own.color = Color{1, 0, 1, 1};
    EXPECT_EQ(table->color, Color(0, 1, 0, 1));
    EXPECT_NE(renderer(1).material, table);
    EXPECT_EQ(&renderer(1).instanceMaterial(), &own);
}

TEST_F(AssetFixture, AssetsLiveWhileUsedAndLoadAgainAfterwards) {
    std::string error;
    auto& assets = RenderAssets::of(*rt);
    // A weak reference watches the material without keeping it alive, so it shows that the library
    // holds no owning reference either.
    std::weak_ptr<Material> first;
    {
        MaterialRef m = assets.loadMaterial("materials/table.json", error);
        ASSERT_TRUE(m) << error;
        // The change is a marker: if the old object came back later, blue would be 0 instead of
        // 168 / 255.
        m->color = Color{0, 0, 0, 1};
        first = m;
        EXPECT_EQ(assets.texture("textures/corners.png", error), m->mainTexture);
    }
    EXPECT_TRUE(first.expired());
    MaterialRef again = assets.loadMaterial("materials/table.json", error);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->color.b, 0xA8 / 255.0f, 1e-6f);  // fresh from the file
}

TEST_F(AssetFixture, TexturesKeepTheirPixelsWithTheOriginAtTheBottomLeft) {
    std::string error;
    TextureRef t = RenderAssets::of(*rt).texture("textures/corners.png", error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 2);
    ASSERT_EQ(t->pixels().size(), 16u);
    // The file's first row is the top one, but y counts upwards here, so its first pixel is found
    // at y = 1.
    EXPECT_EQ(t->pixel(0, 1), Color(1, 0, 0, 1));  // top left
    EXPECT_EQ(t->pixel(1, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(t->pixel(0, 0), Color(0, 0, 1, 1));  // bottom left
    EXPECT_NEAR(t->pixel(1, 0).a, 128.0f / 255.0f, 1e-6f);
    EXPECT_TRUE(t->hasTransparency());

    // Crops count from the bottom left too and are clipped to the image.
    auto right = t->cropped(1, 0, 5, 2, "right");
    ASSERT_EQ(right->width(), 1);
    ASSERT_EQ(right->height(), 2);
    EXPECT_EQ(right->pixel(0, 1), Color(0, 1, 0, 1));
    EXPECT_NEAR(right->pixel(0, 0).a, 128.0f / 255.0f, 1e-6f);
    auto top = t->cropped(0, 1, 2, 1, "top");
    ASSERT_EQ(top->height(), 1);
    EXPECT_EQ(top->pixel(0, 0), Color(1, 0, 0, 1));
    // The crop holds only the opaque upper row, so transparency is judged from its own pixels and
    // not from the source.
    EXPECT_FALSE(top->hasTransparency());
    // A crop wholly outside is an empty texture, not a null reference.
    EXPECT_EQ(t->cropped(5, 5, 2, 2, "outside")->width(), 0);

    // Edits are visible to the GPU cache through the version.
    const auto before = t->version();
    t->setPixel(0, 0, Color(1, 1, 0, 1));
    EXPECT_GT(t->version(), before);
    EXPECT_EQ(t->pixel(0, 0), Color(1, 1, 0, 1));
}

// Once on the GPU an image file's pixels may leave memory; they must come back unchanged, and
// pixels that were edited or replaced (the file no longer holds them) must never be let go.
TEST_F(AssetFixture, OnlyPixelsTheFileStillHoldsAreReleased) {
    std::string error;
    const Color blue(0, 0, 1, 1), yellow(1, 1, 0, 1), red(1, 0, 0, 1), white(1, 1, 1, 1);
    // change prepares the texture, and released is what the next releasePixels() must return. The
    // colours are what must be read afterwards, whether the pixels stayed in memory or came back
    // from the file.
    struct Case {
        const char* what;
        void (*change)(Texture&);
        bool released;
        Color bottomLeft, topLeft;
    };
    const Case cases[] = {
        {"read, untouched", [](Texture& t) { (void)t.pixels(); }, true, blue, red},
        {"never read", [](Texture&) {}, false, blue, red},
        {"edited", [](Texture& t) { t.setPixel(0, 0, Color(1, 1, 0, 1)); }, false, yellow, red},
        // Replaced before the file was ever read: the file must not overwrite them later.
        {"replaced", [](Texture& t) { t.setPixels(std::vector<std::uint8_t>(16, 255)); }, false,
         white, white},
        {"released, then replaced",
         [](Texture& t) {
             (void)t.pixels();
             // The first release succeeds since the pixels still match the file; the replacement
             // then ties them to memory, so the second one must refuse.
             t.releasePixels();
             t.setPixels(std::vector<std::uint8_t>(16, 255));
         },
         false, white, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureRef t = loadTextureFile(root / "textures/corners.png", "corners", error);
        ASSERT_TRUE(t) << error;
        c.change(*t);
        EXPECT_EQ(t->releasePixels(), c.released);
        // Checked before any pixel is read, because pixel() brings released pixels back into
        // memory, as the last check of the loop shows.
        if (c.released) {
            EXPECT_FALSE(t->pixelsInMemory());
        }
        EXPECT_EQ(t->pixel(0, 0), c.bottomLeft);
        EXPECT_EQ(t->pixel(0, 1), c.topLeft);
        EXPECT_TRUE(t->pixelsInMemory());
    }
    // Pixels made in memory have no file to come back from.
    const TextureRef solid = Texture::solid("solid", 2, 2, blue);
    EXPECT_FALSE(solid->releasePixels());
    EXPECT_EQ(solid->pixel(1, 1), blue);
    TextureRef file = loadTextureFile(root / "textures/corners.png", "corners", error);
    // The file holds the whole picture, not the crop, so a crop cannot be restored from it.
    EXPECT_FALSE(file->cropped(0, 0, 1, 1, "crop")->releasePixels());
}

TEST_F(AssetFixture, BadMaterialOrTextureReferencesRejectTheSceneNamingTheField) {
    write("materials/bad_key.json", R"({"colour": "#FFFFFF"})");
    write("materials/bad_blend.json", R"({"blend": "multiply"})");
    write("materials/not_json.json", "{");
    struct Case {
        const char* fields;
        std::vector<std::string> mustName;
    } cases[] = {
        {R"({"material": "materials/missing.json"})",
         {"cannot open material file", "missing.json"}},
        {R"({"material": "materials/not_json.json"})", {"not a JSON object"}},
        {R"({"material": "materials/bad_key.json"})", {"unknown material key \"colour\""}},
        {R"({"material": "materials/bad_blend.json"})", {"\"blend\"", "opaque"}},
        {R"({"material": {"name": "X", "texture": "textures/none.png"}})",
         {"cannot open", "none.png"}},
        {R"({"material": {"name": "X", "texture": "textures/broken.png"}})",
         {"broken.png is not an image"}},
        {R"({"material": {"name": "X", "texture": "/etc/passwd"}})", {"absolute path"}},
        {R"({"material": {"name": "X", "texture": "textures/../../secret.png"}})", {"\"..\" step"}},
        {R"({"material": "../materials/table.json"})", {"\"..\" step"}},
        {R"({"material": {"color": "#FFFFFF"}})", {"needs a \"name\""}},
        {R"({"material": {"name": "X", "color": "red"}})", {"\"color\"", "#RRGGBB"}},
        {R"({"material": "NoSuchMaterial"})", {"no material named \"NoSuchMaterial\""}},
        {R"({"material": 3})", {"a material"}},
        {R"({"mesh": "cube"})", {"unknown mesh \"cube\"", "handled_disc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        errors.clear();
        EXPECT_FALSE(load({R"({"mesh": "box"})", c.fields}));
        ASSERT_EQ(errors.size(), 1u);
        for (const auto& s :
             std::vector<std::string>{"test.json", "object \"O1\"", "component \"MeshRenderer\""})
            EXPECT_NE(errors[0].find(s), std::string::npos) << errors[0];
        for (const auto& s : c.mustName)
            EXPECT_NE(errors[0].find(s), std::string::npos) << errors[0];
        EXPECT_EQ(rt->findByPath("O0"), nullptr);  // nothing of the scene is half-loaded
    }
}

TEST(AssetPaths, OnlyPlainRelativePathsNameAssets) {
    // Two dots are refused only as a whole step of the path: a/../b.png and a/.. fail, while
    // ..hidden.png is an ordinary file name. Backslashes and drive letters must be refused
    // whatever platform the test runs on.
    struct {
        const char* path;
        bool ok;
    } cases[] = {{"textures/a.png", true},        {"a.png", true},
                 {"textures/..hidden.png", true}, {"", false},
                 {"/abs/a.png", false},           {"../a.png", false},
                 {"a/../b.png", false},           {"a/..", false},
                 {"textures\\a.png", false},      {"C:/a.png", false}};
    // assetPathProblem returns a value only when it finds a problem, so an empty result means the
    // path may be used.
    for (const auto& c : cases) EXPECT_EQ(!assetPathProblem(c.path).has_value(), c.ok) << c.path;
}

// A burst's quads are objects made when the emitter starts, so scene data may ask for at most 1000:
// a mistyped count would hang the scene's start.
TEST_F(AssetFixture, ParticleCountOutsideItsBoundRejectsTheScene) {
    registerParticleComponents();
    // Values just beyond both ends, the largest 32-bit signed integer, and 1000 itself, which
    // shows that the upper bound is included. They are strings because they are pasted into the
    // JSON text.
    for (const std::string count : {"1001", "-1", "2147483647", "1000"}) {
        SCOPED_TRACE(count);
        errors.clear();
        const bool loaded = rt->loadSceneFromJson(
            Json::parse(R"({"objects": [{"name": "Hit", "components": [{"type": "ParticleQuads",
                "fields": {"count": )" +
                        count + "}}]}]}"),
            "Test", "test.json");
        if (count == "1000") {
            EXPECT_TRUE(loaded) << (errors.empty() ? "" : errors.back());
            continue;
        }
        EXPECT_FALSE(loaded);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("field \"count\": must be from 0 to 1000"), std::string::npos)
            << errors[0];
    }
}
