#include "platform/core/scene_loader.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/component.h"
#include "platform/core/file_io.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace engine {
namespace {

// Where in the file a message points: object path, component, field.
struct Where {
    // Names joined with '/' from the root down, as in "Root/Arm"; "?" stands in for a name not
    // known yet.
    std::string object;
    std::string component;
    // May go deeper than a key, as in "transform.position" or a field's name followed by "[2]".
    std::string field;
};

// Empty parts are left out, so a fault at the top of the scene shows just the label and the
// message. With object "Root/Arm" and field "layer" the result is: label: object "Root/Arm": field
// "layer": message.
std::string describe(std::string_view label, const Where& w, const std::string& message) {
    std::string s = std::string(label);
    if (!w.object.empty()) s += ": object \"" + w.object + "\"";
    if (!w.component.empty()) s += ": component \"" + w.component + "\"";
    if (!w.field.empty()) s += ": field \"" + w.field + "\"";
    return s + ": " + message;
}

// Good for one build: roots_ and fixups_ grow during the walk and are not cleared. It is also the
// LoadContext handed to field readers, which is how they look up objects and types or put work off
// until later.
class Builder final : public LoadContext {
  public:
    Builder(Runtime& rt, std::string_view label) : rt_(rt), label_(label) {}

    // Searches only the roots built so far in this scene, not the objects already in the runtime.
    // "Root/Arm/Hand" is split into the head "Root" and the rest "Arm/Hand", which is looked up
    // below that root. Roots may share a name: when the rest is not found under one, the next root
    // with that name is tried.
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
        // The place is copied now because where_ will have moved on to other fields by the time
        // the fixup runs.
        fixups_.push_back({where_, std::move(fixup)});
    }
    // Returns a view into the member string, which is why build stores the path as text rather
    // than converting it here: a view of a temporary would dangle.
    std::string_view assetRoot() const override { return assetRoot_; }

    bool build(const Json& data, LoadedScene& out, std::string& error) {
        assetRoot_ = rt_.assetRoot().string();
        if (!data.is_object()) return fail(error, {}, "expected an object with \"objects\"");
        // Unknown keys are refused at each level of the scene's own structure, so a misspelt key
        // is reported instead of being silently ignored.
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key() != "objects" && it.key() != "name")
                return fail(error, {}, "unknown key \"" + it.key() + "\"");
        if (!data.contains("objects") || !data["objects"].is_array())
            return fail(error, {}, "expected an array \"objects\"");
        for (const auto& o : data["objects"])
            if (!buildObject(o, nullptr, "", 1, out, error)) return false;
        // Runs after the last object is built, so a field may refer to an object that comes later
        // in the file. A fixup must not call defer itself: adding to fixups_ would invalidate this
        // loop.
        for (auto& [where, fixup] : fixups_) {
            FieldResult err;
            try {
                err = fixup();
            } catch (const std::exception& e) {
                err = FieldError{"", std::string("cannot be read: ") + e.what()};
            }
            if (err) {
                Where w = where;
                // The subpath narrows the place to a part inside the field; the message still
                // names the field that deferred the work.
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

    // Recurses once per level: kMaxObjectDepth bounds it.
    bool buildObject(const Json& j, SceneObject* parent, const std::string& parentPath, int depth,
                     LoadedScene& out, std::string& error) {
        // Until the name is read the object is shown as "?", or as "Root/?" when it sits under
        // "Root".
        Where w{parentPath.empty() ? "?" : parentPath + "/?", "", ""};
        if (!j.is_object()) return fail(error, w, "expected an object");
        if (!j.contains("name") || !j["name"].is_string())
            return fail(error, w, "needs a text \"name\"");
        const std::string name = j["name"].get<std::string>();
        w.object = parentPath.empty() ? name : parentPath + "/" + name;

        auto object = std::make_shared<SceneObject>(rt_, name);
        // Stored before its children are built, so a parent comes before its descendants in
        // out.objects, and the scene owns the object while roots_ and the recursion use plain
        // pointers to it.
        out.objects.push_back(object);
        if (parent)
            object->transform().setParent(&parent->transform(), false);
        else
            roots_.push_back(object.get());

        // This pass applies the object's own settings and only checks that "components" and
        // "children" are arrays. They are built afterwards, so components find the tag, layer and
        // transform already set whatever the order of the keys.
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
                // The range is checked on the wide type before narrowing to int; otherwise
                // 4294967296 could turn into layer 0 and pass.
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
                    return fail(error, kw, "expected an integer from 0 to 31");
                object->setLayer(v.get<int>());
            } else if (key == "active") {
                if (!v.is_boolean()) return fail(error, kw, "expected true or false");
                object->setActive(v.get<bool>());
            } else if (key == "keep") {
                if (!v.is_boolean()) return fail(error, kw, "expected true or false");
                // A child may still say "keep": false; only true is refused.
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
        if (j.contains("children")) {
            // Roots have depth 1, so a chain of exactly kMaxObjectDepth objects loads and one more
            // is refused. An empty "children" array at the deepest level is accepted, since it
            // adds no level.
            if (depth >= SceneLoader::kMaxObjectDepth && !j["children"].empty())
                return fail(error, {w.object, "", "children"},
                            "objects nested deeper than " +
                                std::to_string(SceneLoader::kMaxObjectDepth) + " levels");
            for (const auto& c : j["children"])
                if (!buildObject(c, object.get(), w.object, depth + 1, out, error)) return false;
        }
        return true;
    }

    // `w` is taken by value, so the field name written here does not leak into the caller's
    // messages. Keys that are absent leave that part of the transform as it was.
    bool readTransform(const Json& v, SceneObject& object, Where w, std::string& error) {
        if (!v.is_object()) return fail(error, w, "expected an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            w.field = "transform." + it.key();
            Vec3 value{0.0f};
            // The value is read before the key is recognised, so an unknown key with a malformed
            // value is reported for its value.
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
        // A type can be registered without a create function; it is then known by name but refused
        // here.
        if (!type->create) return fail(error, w, "cannot be created from scene data");
        std::shared_ptr<Component> c = type->create();
        // Attached before its fields are read, so the readers fill in a component that already
        // belongs to its object.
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
                    // Must be set before the read: if the reader calls defer, this is the place
                    // saved with the fixup.
                    where_ = fw;
                    FieldResult err;
                    try {
                        err = field->read(comp, f.value(), *this);
                    } catch (const std::exception& e) {
                        // A module's reader that throws refuses the value like any other.
                        err = FieldError{"", std::string("cannot be read: ") + e.what()};
                    }
                    if (err) {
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
    // Not owned; the LoadedScene being filled keeps these objects alive, so it has to outlive the
    // build.
    std::vector<SceneObject*> roots_;
    Where where_;
    std::vector<std::pair<Where, std::function<FieldResult()>>> fixups_;
};

// Builds JSON from scene text with the library's event parser, which does not recurse, refusing
// nesting past kMaxNesting, and keeps track of where in the scene each value goes, so that a
// number the parser refuses (1e400) is reported with its object, component and field.
class TextReader {
  public:
    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Json(v)); }
    // Notes the "name" and "type" texts on the open object so that where() can use them. This has
    // to happen before the text is moved into the tree.
    bool string(Json::string_t& v) {
        if (!frames_.empty() && frames_.back().node->is_object()) {
            Frame& f = frames_.back();
            if (f.key == "name") f.name = v;
            if (f.key == "type") f.type = v;
        }
        return value(Json(std::move(v)));
    }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t& k) {
        // The parser sends a key only inside an object, so there is a frame to write to.
        frames_.back().key = k;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Copies what is needed out of the exception, which does not outlive the call. Returning false
    // ends the parse, and SceneLoader::parse builds the message from these copies.
    bool parse_error(std::size_t position, const std::string& token, const Json::exception& e) {
        errorByte_ = position;
        errorToken_ = token;
        errorId_ = e.id;
        errorWhat_ = e.what();
        return false;
    }

    // Moves the tree out, so it is meant for one call after a successful parse.
    Json take() { return std::move(root_); }
    bool tooDeep() const { return tooDeep_; }
    std::size_t errorByte() const { return errorByte_; }
    int errorId() const { return errorId_; }
    const std::string& errorToken() const { return errorToken_; }
    const std::string& errorWhat() const { return errorWhat_; }

    // Where the value being read when the reading stopped sits in the scene.
    Where where() const {
        Where w;
        const auto& f = frames_;
        // Frame 0 is the top object, frame 1 the "objects" array and frame 2 a root object. With
        // fewer frames, or under another top key, there is no object to name and the result stays
        // empty.
        if (f.size() < 3 || f[0].key != "objects") return w;
        // Below the field's own frame: "[2]" for an array, ".key" for an object.
        auto rest = [&f](std::size_t i) {
            std::string s;
            for (; i < f.size(); ++i)
                s +=
                    f[i].node->is_array() ? "[" + std::to_string(f[i].index) + "]" : "." + f[i].key;
            return s;
        };
        // Object and array frames alternate, hence the step of two. For a number in Root's child
        // Arm, frame 2 is Root, 4 is Arm, 6 the component and 7 its "fields" object; the result is
        // object "Root/Arm", that component's type, and the key held in frame 7.
        for (std::size_t i = 2;; i += 2) {  // f[i] is an object; f[i - 1] the array holding it
            if (!f[i].node->is_object()) return w;
            // The name may come after the failing value in the text, in which case it is not known
            // yet.
            const std::string name = f[i].name.empty() ? "?" : f[i].name;
            w.object = w.object.empty() ? name : w.object + "/" + name;
            const std::string& key = f[i].key;
            // Goes down only when a child's own frame is open. Otherwise the fault lies in the
            // array itself and is reported below as a field such as "children[0]".
            if (key == "children" && i + 2 < f.size()) continue;
            if (key == "components" && i + 2 < f.size()) {
                const Frame& c = f[i + 2];
                w.component = c.type.empty() ? "?" : c.type;
                // Inside "fields" the field's own name is reported without that prefix, as in
                // "targets[2]"; elsewhere in the component it is the component's key, such as
                // "enabled".
                w.field = c.key == "fields" && i + 3 < f.size() ? f[i + 3].key + rest(i + 4)
                                                                : c.key + rest(i + 3);
                return w;
            }
            if (key == "transform" && i + 1 < f.size()) {
                w.field = "transform." + f[i + 1].key + rest(i + 2);
                return w;
            }
            w.field = key + rest(i + 1);
            return w;
        }
    }

  private:
    struct Frame {
        // Points into the tree under root_, not to a copy, so filling the node fills the result.
        Json* node;
        std::string key;        // objects: the key being read
        std::size_t index = 0;  // arrays: the element being read
        std::string name;       // objects: their "name" and "type" texts, once read
        std::string type;
    };

    // Puts the value where the innermost open container expects it and returns its address in the
    // tree, which open needs for the new frame. With no open container the value becomes the root.
    Json* place(Json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& top = frames_.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(v));
            return &top.node->back();
        }
        // A repeated key keeps the last value, as the library's own parser does.
        Json& slot = (*top.node)[top.key];
        slot = std::move(v);
        return &slot;
    }
    bool value(Json&& v) {
        place(std::move(v));
        // A plain value is finished at once, so the index moves on here. A container moves its
        // parent's index only in close, so while the third element is open the index still reads
        // 2.
        if (!frames_.empty()) frames_.back().index += 1;
        return true;
    }
    bool open(Json&& container) {
        // Checked before placing anything, so kMaxNesting containers may be open and the next is
        // refused. Returning false stops the parser without a call to parse_error; tooDeep_ is
        // what tells the two cases apart.
        if (frames_.size() >= static_cast<std::size_t>(SceneLoader::kMaxNesting)) {
            tooDeep_ = true;
            return false;
        }
        // Only the newest element of an array is ever open, so earlier pointers may move.
        frames_.push_back({place(std::move(container)), {}, 0, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        if (!frames_.empty()) frames_.back().index += 1;
        return true;
    }

    Json root_;
    std::vector<Frame> frames_;
    bool tooDeep_ = false;
    std::size_t errorByte_ = 0;
    int errorId_ = 0;
    std::string errorToken_;
    std::string errorWhat_;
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

// `out` is written only on success. A failure ends in one of four messages: an exception, nesting
// too deep, a number out of range, or malformed JSON.
bool SceneLoader::parse(std::string_view text, std::string_view label, Json& out,
                        std::string& error) {
    TextReader reader;
    try {
        if (Json::sax_parse(text.begin(), text.end(), &reader)) {
            out = reader.take();
            return true;
        }
    } catch (const std::exception& e) {
        error = std::string(label) + ": cannot be read: " + e.what();
        return false;
    }
    // Has to come before the position is worked out, because no error byte was recorded in this
    // case.
    if (reader.tooDeep()) {
        error = describe(label, reader.where(),
                         "nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return false;
    }
    // The library counts the failing byte from 1; report line and column as editors do. A number
    // too large is pointed at where it starts, the library having read all of it.
    constexpr int kNumberOverflow = 406;  // the library's id for a number past a double's range
    const bool overflow = reader.errorId() == kNumberOverflow;
    // For 1e400 the token has 5 characters, so error byte 20 leads to offset 15, where the number
    // starts; any other error at byte 20 leads to offset 19. The guard on the next line keeps the
    // unsigned subtraction from wrapping below zero.
    const std::size_t back = overflow ? reader.errorToken().size() : 1;
    const std::size_t at = reader.errorByte() >= back ? reader.errorByte() - back : 0;
    const auto [line, column] = lineAndColumn(text, at);
    const std::string place =
        std::string(label) + ":" + std::to_string(line) + ":" + std::to_string(column);
    if (overflow) {
        error =
            describe(place, reader.where(), "number out of range (" + reader.errorToken() + ")");
        return false;
    }
    const std::string& what = reader.errorWhat();
    const auto colon = what.rfind(": ");
    error =
        place + ": malformed JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
    return false;
}

bool SceneLoader::readFile(const std::filesystem::path& file, std::string& text,
                           std::string& error) {
    std::string why;
    switch (readFileBounded(file, file_limits::kScene, text, why)) {
        case FileRead::Ok:
            return true;
        case FileRead::Missing:
            error = file.string() + ": missing scene file";
            return false;
        default:
            error = why + "; cannot read the scene file";
            return false;
    }
}

// Only builds and returns the scene; making it current is left to the caller. On failure the
// partly filled LoadedScene is dropped with its unique_ptr. It is declared before the builder so
// that it outlives the builder's plain pointers into it.
std::unique_ptr<LoadedScene> SceneLoader::fromJson(Runtime& runtime, const Json& data,
                                                   std::string_view label, std::string& error) {
    auto scene = std::make_unique<LoadedScene>();
    Builder builder(runtime, label);
    try {
        // Exceptions from creating or attaching a component end up in the handler below; those
        // from field readers and fixups are caught inside build, where the field is known.
        if (!builder.build(data, *scene, error)) return nullptr;
    } catch (const std::exception& e) {
        error = std::string(label) + ": cannot be loaded: " + e.what();
        return nullptr;
    }
    // A "name" that is not a text is no error; the scene's name then keeps its default.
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

namespace {

// Headless, the last scene file parsed is kept with its text: a run of matches loads the match
// scene again for each, and parsing the file took a tenth of a headless match. The text is read
// every time and compared, so an edited file is parsed afresh. A window keeps none: its document
// would hold a few megabytes for a parse it does once per scene change, behind a loading screen.
struct ParsedFile {
    std::filesystem::path file;
    std::string text;
    std::shared_ptr<const Json> data;
};

std::mutex gParsedMutex;
ParsedFile gParsed;

}  // namespace

std::unique_ptr<LoadedScene> SceneLoader::fromFile(Runtime& runtime,
                                                   const std::filesystem::path& file,
                                                   std::string& error) {
    std::string text;
    if (!readFile(file, text, error)) return nullptr;
    if (!runtime.headless()) return fromText(runtime, text, file.string(), error);
    std::shared_ptr<const Json> data;
    {
        std::lock_guard lock(gParsedMutex);
        if (gParsed.data && gParsed.file == file && gParsed.text == text)
            data = gParsed.data;
        else
            gParsed = {};  // the old document goes before the new one is built
    }
    if (!data) {
        auto parsed = std::make_shared<Json>();
        if (!parse(text, file.string(), *parsed, error)) return nullptr;
        data = parsed;
        std::lock_guard lock(gParsedMutex);
        gParsed = {file, std::move(text), data};
    }
    return fromJson(runtime, *data, file.string(), error);
}

}  // namespace engine
