#include "platform/render/material.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/file_io.h"
#include "platform/core/runtime.h"

namespace engine {
namespace {

// Colours in material files use the scene codecs, which want a context they never consult.
class PlainContext final : public LoadContext {
  public:
    explicit PlainContext(std::string root) : root_(std::move(root)) {}
    SceneObject* findPath(std::string_view) override { return nullptr; }
    Component* findComponent(SceneObject&, const TypeInfo&) override { return nullptr; }
    const TypeInfo* findType(std::string_view) override { return nullptr; }
    const TypeInfo* findType(const std::type_info&) override { return nullptr; }
    // The fixup runs at once and its result is dropped, so this context suits only codecs that
    // report errors through their return value.
    void defer(std::function<FieldResult()> fixup) override { (void)fixup(); }
    std::string_view assetRoot() const override { return root_; }

  private:
    std::string root_;
};

// The size test comes first because the subtraction is unsigned and would wrap for a short string.
// "a.json" with ".json" compares from position 6 - 5 = 1.
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Null means either no entry or an expired one; callers treat both as "build it again". The maps'
// std::less<> lets a string_view be looked up without making a string.
template <class T>
std::shared_ptr<T> live(const std::map<std::string, std::weak_ptr<T>, std::less<>>& map,
                        std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.lock();
}

bool readNumber(const Json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

}  // namespace

RenderAssets& RenderAssets::forRoot(const std::filesystem::path& root) {
    // Never freed: scene data in static destructors' time has nothing to say to it.
    static auto* libraries = new std::unordered_map<std::string, std::unique_ptr<RenderAssets>>();
    // Normalizing makes "assets/./ui" and "assets/ui" share a library. It only works on the text,
    // so a relative and an absolute spelling of one folder get separate libraries.
    auto& slot = (*libraries)[root.lexically_normal().string()];
    // Held by pointer, so references handed out earlier stay valid when the map grows.
    if (!slot) slot = std::make_unique<RenderAssets>(root);
    return *slot;
}

RenderAssets& RenderAssets::of(const Runtime& runtime) { return forRoot(runtime.assetRoot()); }

TextureRef RenderAssets::texture(std::string_view path, std::string& error) {
    if (auto problem = assetPathProblem(path)) {
        error = "texture \"" + std::string(path) + "\": " + *problem;
        return nullptr;
    }
    // Only successful loads are recorded, so a path that failed is tried again on the next call.
    if (auto t = live(textures_, path)) return t;
    auto t = loadTextureFile(root_ / path, std::string(path), error);
    if (!t) return nullptr;
    // Assignment, not emplace: an expired entry may still sit under this key and has to be
    // replaced.
    textures_[std::string(path)] = t;
    return t;
}

MaterialRef RenderAssets::findMaterial(std::string_view name) const {
    return live(materials_, name);
}

// The new material is held only by the returned reference; drop that and the name is free again.
// While it lives, defineMaterial returns it for this name without applying its description.
MaterialRef RenderAssets::material(std::string_view name) {
    if (auto m = findMaterial(name)) return m;
    auto m = std::make_shared<Material>();
    m->name = std::string(name);
    materials_[m->name] = m;
    return m;
}

MaterialRef RenderAssets::loadMaterial(std::string_view path, std::string& error) {
    if (auto m = live(files_, path)) return m;
    if (auto problem = assetPathProblem(path)) {
        error = "material \"" + std::string(path) + "\": " + *problem;
        return nullptr;
    }
    std::string text, unread;
    if (readFileBounded(root_ / path, file_limits::kSmallData, text, unread) != FileRead::Ok) {
        error = "cannot open material file " + unread;
        return nullptr;
    }
    Json description = Json::parse(text, nullptr, false);
    if (description.is_discarded() || !description.is_object()) {
        error = "material file " + std::string(path) + " is not a JSON object";
        return nullptr;
    }
    if (!description.contains("name")) description["name"] = std::string(path);
    std::string why;
    auto m = defineMaterial(description, why);
    if (!m) {
        error = "material file " + std::string(path) + ": " + why;
        return nullptr;
    }
    files_[std::string(path)] = m;
    return m;
}

MaterialRef RenderAssets::defineMaterial(const Json& description, std::string& error) {
    if (!description.is_object()) {
        error =
            "a material is a file name, a material name or an object, not " + jsonKind(description);
        return nullptr;
    }
    auto name = description.find("name");
    if (name == description.end() || !name->is_string() || name->get<std::string>().empty()) {
        error = "a material needs a \"name\"";
        return nullptr;
    }
    // The live material wins and the rest of the description is not read, so changes made to it at
    // run time survive a reload of the scene data.
    if (auto m = findMaterial(name->get<std::string>())) return m;
    auto m = std::make_shared<Material>();
    m->name = name->get<std::string>();
    // Registered only once every key has been accepted; on failure the half-filled material is
    // destroyed and its name stays unused.
    if (!applyMaterialDescription(*this, description, *m, error)) return nullptr;
    materials_[m->name] = m;
    return m;
}

MaterialRef RenderAssets::defaultMaterial() {
    // One instance for the whole process, held strongly and kept out of the libraries:
    // findMaterial("Default") does not return it, and a change to it shows on all its users.
    static const MaterialRef material = [] {
        auto m = std::make_shared<Material>();
        m->name = "Default";
        m->color = Color{0.8f, 0.8f, 0.8f, 1.0f};
        return m;
    }();
    return material;
}

// Works in place and stops at the first bad key, so keys handled before it stay applied.
// defineMaterial throws such a material away; a caller passing a live one keeps the partial
// change.
bool applyMaterialDescription(RenderAssets& assets, const Json& description, Material& m,
                              std::string& error) {
    PlainContext ctx(assets.root().string());
    for (auto it = description.begin(); it != description.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        // Returns false so that a branch can set the error and leave in one statement.
        auto bad = [&](const std::string& what) {
            error = "\"" + key + "\": " + what;
            return false;
        };
        if (key == "name") continue;
        if (key == "color") {
            if (auto err = FieldCodec<Vec4>::read(v, m.color, ctx)) return bad(err->message);
        } else if (key == "texture") {
            if (v.is_null()) {
                m.mainTexture.reset();
                continue;
            }
            if (!v.is_string()) return bad("expected a texture path, got " + jsonKind(v));
            std::string why;
            // Loaded into a local first, so a failed load leaves the material's current texture in
            // place.
            auto t = assets.texture(v.get<std::string>(), why);
            if (!t) return bad(why);
            m.mainTexture = std::move(t);
        } else if (key == "textureScale" || key == "textureOffset") {
            Vec2& target = key == "textureScale" ? m.textureScale : m.textureOffset;
            if (auto err = FieldCodec<Vec2>::read(v, target, ctx)) return bad(err->message);
        } else if (key == "smoothness" || key == "emission" || key == "alphaCutoff") {
            float& target = key == "smoothness" ? m.smoothness
                            : key == "emission" ? m.emission
                                                : m.alphaCutoff;
            if (!readNumber(v, target)) return bad("expected a number, got " + jsonKind(v));
        } else if (key == "unlit" || key == "doubleSided") {
            if (!v.is_boolean()) return bad("expected true or false, got " + jsonKind(v));
            (key == "unlit" ? m.unlit : m.doubleSided) = v.get<bool>();
        } else if (key == "blend") {
            const std::string s = v.is_string() ? v.get<std::string>() : "";
            if (s == "opaque")
                m.blend = BlendMode::Opaque;
            else if (s == "alpha")
                m.blend = BlendMode::Alpha;
            else if (s == "additive")
                m.blend = BlendMode::Additive;
            else
                return bad("expected \"opaque\", \"alpha\" or \"additive\"");
        } else {
            error = "unknown material key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

FieldResult FieldCodec<TextureRef>::read(const Json& j, TextureRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return {};
    }
    if (!j.is_string()) return fieldTypeError("a texture path or null", j);
    std::string error;
    // Assigned before the check: after a failure `out` is null, not its earlier texture.
    out = RenderAssets::forRoot(std::string(ctx.assetRoot())).texture(j.get<std::string>(), error);
    if (!out) return FieldError{"", error};
    return {};
}

FieldResult FieldCodec<MaterialRef>::read(const Json& j, MaterialRef& out, LoadContext& ctx) {
    auto& assets = RenderAssets::forRoot(std::string(ctx.assetRoot()));
    std::string error;
    if (j.is_null()) {
        out.reset();
        return {};
    }
    if (j.is_object()) {
        out = assets.defineMaterial(j, error);
        if (!out) return FieldError{"", error};
        return {};
    }
    if (!j.is_string()) return fieldTypeError("a material (file, name or object) or null", j);
    const std::string name = j.get<std::string>();
    // The suffix alone decides between file and name, so "Table" is looked up while
    // "materials/table.json" is loaded. A material whose name ends in ".json" cannot be reached by
    // name here.
    if (endsWith(name, ".json")) {
        out = assets.loadMaterial(name, error);
        if (!out) return FieldError{"", error};
        return {};
    }
    // A name: inline definitions anywhere in the same scene count, so look once all are read.
    ctx.defer([&out, &assets, name]() -> FieldResult {
        // `out` is captured by reference and must still exist when the fixup runs; the name is
        // copied because the local string is gone by then. The lookup also needs some object to be
        // holding the material by that time.
        out = assets.findMaterial(name);
        if (!out) return FieldError{"", "no material named \"" + name + "\""};
        return {};
    });
    // Success here says only that the value was a string; an unknown name is reported by the
    // fixup.
    return {};
}

}  // namespace engine
