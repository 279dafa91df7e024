#include "platform/core/scene_loader.h"

#include <fstream>
#include <sstream>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace engine {
namespace {

// Where in the file a message points: object path, component, field.
struct Where {
    std::string object;
    std::string component;
    std::string field;
};

std::string describe(std::string_view label, const Where& w, const std::string& message) {
    std::string s = std::string(label);
    if (!w.object.empty()) s += ": object \"" + w.object + "\"";
    if (!w.component.empty()) s += ": component \"" + w.component + "\"";
    if (!w.field.empty()) s += ": field \"" + w.field + "\"";
    return s + ": " + message;
}

class Builder final : public LoadContext {
  public:
    Builder(Runtime& rt, std::string_view label) : rt_(rt), label_(label) {}

    SceneObject* findPath(std::string_view path) override {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        for (SceneObject* root : roots_) {
            if (root->name() != head) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->object();
        }
        return nullptr;
    }
    Component* findComponent(SceneObject& object, const TypeInfo& type) override {
        return object.getComponent(type);
    }
    const TypeInfo* findType(std::string_view name) override {
        return TypeRegistry::instance().find(name);
    }
    const TypeInfo* findType(const std::type_info& type) override {
        return TypeRegistry::instance().find(type);
    }
    void defer(std::function<FieldResult()> fixup) override {
        fixups_.push_back({where_, std::move(fixup)});
    }
    std::string_view assetRoot() const override { return assetRoot_; }

    bool build(const Json& data, LoadedScene& out, std::string& error) {
        assetRoot_ = rt_.assetRoot().string();
        if (!data.is_object()) return fail(error, {}, "expected an object with \"objects\"");
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                return fail(error, {}, "unknown key \"" + it.key() + "\"");
        if (!data.contains("objects") || !data["objects"].is_array())
            return fail(error, {}, "expected an array \"objects\"");
        for (const auto& o : data["objects"])
            if (!buildObject(o, nullptr, "", out, error)) return false;
        for (auto& [where, fixup] : fixups_) {
            if (auto err = fixup()) {
                Where w = where;
                w.field += err->subpath;
                return fail(error, w, err->message);
            }
        }
        return true;
    }

  private:
    bool fail(std::string& error, const Where& w, const std::string& message) {
        error = describe(label_, w, message);
        return false;
    }

    bool buildObject(const Json& j, SceneObject* parent, const std::string& parentPath,
                     LoadedScene& out, std::string& error) {
        Where w{parentPath.empty() ? "?" : parentPath + "/?", "", ""};
        if (!j.is_object()) return fail(error, w, "expected an object");
        if (!j.contains("name") || !j["name"].is_string())
            return fail(error, w, "needs a text \"name\"");
        const std::string name = j["name"].get<std::string>();
        w.object = parentPath.empty() ? name : parentPath + "/" + name;

        auto object = std::make_shared<SceneObject>(rt_, name);
        out.objects.push_back(object);
        if (parent)
            object->transform().setParent(&parent->transform(), false);
        else
            roots_.push_back(object.get());

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            Where kw = w;
            kw.field = key;
            if (key == "name") continue;
            if (key == "tag") {
                if (!v.is_string()) return fail(error, kw, "expected a text");
                object->setTag(v.get<std::string>());
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
                    return fail(error, kw, "expected an integer from 0 to 31");
                object->setLayer(v.get<int>());
            } else if (key == "active") {
                if (!v.is_boolean()) return fail(error, kw, "expected true or false");
                object->setActive(v.get<bool>());
            } else if (key == "keep") {
                if (!v.is_boolean()) return fail(error, kw, "expected true or false");
                if (parent && v.get<bool>())
                    return fail(error, kw, "only a root object can be kept");
                if (v.get<bool>()) object->keepAcrossLoads();
            } else if (key == "transform") {
                if (!readTransform(v, *object, kw, error)) return false;
            } else if (key == "components" || key == "children") {
                if (!v.is_array()) return fail(error, kw, "expected an array");
            } else {
                return fail(error, w, "unknown key \"" + key + "\"");
            }
        }
        if (j.contains("components"))
            for (const auto& c : j["components"])
                if (!buildComponent(c, *object, w, error)) return false;
        if (j.contains("children"))
            for (const auto& c : j["children"])
                if (!buildObject(c, object.get(), w.object, out, error)) return false;
        return true;
    }

    bool readTransform(const Json& v, SceneObject& object, Where w, std::string& error) {
        if (!v.is_object()) return fail(error, w, "expected an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            w.field = "transform." + it.key();
            Vec3 value{0.0f};
            if (auto err = FieldCodec<Vec3>::read(it.value(), value, *this)) {
                w.field += err->subpath;
                return fail(error, w, err->message);
            }
            Transform& t = object.transform();
            if (it.key() == "position")
                t.setLocalPosition(value);
            else if (it.key() == "rotation")
                t.setLocalEulerAngles(value);
            else if (it.key() == "scale")
                t.setLocalScale(value);
            else
                return fail(error, w, "unknown key (position, rotation or scale)");
        }
        return true;
    }

    bool buildComponent(const Json& j, SceneObject& object, Where w, std::string& error) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return fail(error, w, "a component needs a text \"type\"");
        const std::string typeName = j["type"].get<std::string>();
        w.component = typeName;
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type) return fail(error, w, "unknown component type");
        if (!type->create) return fail(error, w, "cannot be created from scene data");
        std::shared_ptr<Component> c = type->create();
        Component& comp = object.attach(c, *type);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (!it.value().is_boolean())
                    return fail(error, w, "\"enabled\" expects true or false");
                comp.setEnabled(it.value().get<bool>());
            } else if (key == "fields") {
                if (!it.value().is_object()) return fail(error, w, "\"fields\" expects an object");
                for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                    Where fw = w;
                    fw.field = f.key();
                    const FieldInfo* field = type->field(f.key());
                    if (!field) return fail(error, fw, "unknown field");
                    where_ = fw;
                    if (auto err = field->read(comp, f.value(), *this)) {
                        fw.field += err->subpath;
                        return fail(error, fw, err->message);
                    }
                }
            } else {
                return fail(error, w, "unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    Runtime& rt_;
    std::string label_;
    std::string assetRoot_;
    std::vector<SceneObject*> roots_;
    Where where_;
    std::vector<std::pair<Where, std::function<FieldResult()>>> fixups_;
};

std::pair<int, int> lineAndColumn(std::string_view text, std::size_t byte) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

bool SceneLoader::parse(std::string_view text, std::string_view label, Json& out,
                        std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        // The library counts the failing byte from 1; report line and column as editors do.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        const auto [line, column] = lineAndColumn(text, at);
        std::string what = e.what();
        const auto colon = what.rfind(": ");
        error = std::string(label) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                ": malformed JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
        return false;
    }
}

bool SceneLoader::readFile(const std::filesystem::path& file, std::string& text,
                           std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": missing scene file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read the scene file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

std::unique_ptr<LoadedScene> SceneLoader::fromJson(Runtime& runtime, const Json& data,
                                                   std::string_view label, std::string& error) {
    auto scene = std::make_unique<LoadedScene>();
    Builder builder(runtime, label);
    if (!builder.build(data, *scene, error)) return nullptr;
    if (data.contains("name") && data["name"].is_string())
        scene->name = data["name"].get<std::string>();
    return scene;
}

std::unique_ptr<LoadedScene> SceneLoader::fromText(Runtime& runtime, std::string_view text,
                                                   std::string_view label, std::string& error) {
    Json data;
    if (!parse(text, label, data, error)) return nullptr;
    return fromJson(runtime, data, label, error);
}

std::unique_ptr<LoadedScene> SceneLoader::fromFile(Runtime& runtime,
                                                   const std::filesystem::path& file,
                                                   std::string& error) {
    std::string text;
    if (!readFile(file, text, error)) return nullptr;
    return fromText(runtime, text, file.string(), error);
}

}  // namespace engine
