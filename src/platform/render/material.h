// Materials: a colour and a main texture (plus a few shading knobs), shared by name. Every
// renderer that uses a material sees a change to it at once, which is how the game swaps table
// and racket looks at run time.
//
// Scene data names a material in one of three ways:
//   "materials/table.json"                       a material file below the asset folder
//   "Table"                                      a material of that name defined elsewhere
//   {"name": "Table", "color": "#1E5AA8", "texture": "textures/table_0.png"}   inline
// The same name always yields the same shared Material while anything uses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace engine {

class Runtime;

enum class BlendMode : std::uint8_t {
    Opaque,
    Alpha,     // drawn after the opaque ones, back to front
    Additive,  // glows: added onto what is behind (hit effects)
};

struct Material {
    std::string name;
    // sRGB colour; alpha below 1 makes the material transparent.
    Color color{1.0f};
    TextureRef mainTexture;  // null: the colour alone
    Vec2 textureScale{1.0f};
    Vec2 textureOffset{0.0f};
    // 0 matte .. 1 glossy: the size and strength of the light's highlight.
    float smoothness = 0.3f;
    // 0..1 of the colour that shows without light (lamps, effects).
    float emission = 0.0f;
    BlendMode blend = BlendMode::Opaque;
    // Texels with alpha below this are cut out (a net's holes); 0 keeps everything.
    float alphaCutoff = 0.0f;
    bool unlit = false;
    bool doubleSided = false;

    bool transparent() const { return blend != BlendMode::Opaque || color.a < 0.999f; }
};

using MaterialRef = std::shared_ptr<Material>;

// The textures and materials of one asset folder. Entries are held weakly: an asset lives as long
// as something uses it and is loaded again after that. One library per asset folder for the whole
// process, because scene data reaches it without a runtime; main thread only.
class RenderAssets {
  public:
    explicit RenderAssets(std::filesystem::path root) : root_(std::move(root)) {}
    // The library of that asset folder, made on first use.
    static RenderAssets& forRoot(const std::filesystem::path& root);
    // The library of the runtime's asset folder.
    static RenderAssets& of(const Runtime& runtime);

    const std::filesystem::path& root() const { return root_; }

    // The texture at `path` below the asset folder, loaded once while in use; null with `error`.
    TextureRef texture(std::string_view path, std::string& error);
    // The live material of that name, or null.
    MaterialRef findMaterial(std::string_view name) const;
    // The material of that name; made white and plain when there is none.
    MaterialRef material(std::string_view name);
    // A material file below the asset folder (see the file comment); null with `error`.
    MaterialRef loadMaterial(std::string_view path, std::string& error);
    // A material from its JSON description; the live one of the same name is returned as it is.
    MaterialRef defineMaterial(const Json& description, std::string& error);

    // The material of renderers that name none: a light neutral grey.
    static MaterialRef defaultMaterial();

  private:
    std::filesystem::path root_;
    std::map<std::string, std::weak_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::weak_ptr<Material>, std::less<>> materials_;  // by name
    std::map<std::string, std::weak_ptr<Material>, std::less<>> files_;      // by file path
};

// Sets the fields that `description` gives (colour, texture, ...) on `material`; the name is left
// alone. False with `error` naming the key on an unknown key or a bad value.
bool applyMaterialDescription(RenderAssets& assets, const Json& description, Material& material,
                              std::string& error);

template <>
struct FieldCodec<MaterialRef> {
    static FieldResult read(const Json& j, MaterialRef& out, LoadContext& ctx);
};

}  // namespace engine
