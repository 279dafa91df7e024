#include "platform/web/web_host.h"

#include <emscripten/emscripten.h>

#include "platform/host/desktop_host.h"

namespace engine::web {
namespace {

constexpr host::HostHandle kClassHandle = 1;
constexpr host::HostHandle kActivityHandle = 2;
// The exported function receives no object, so it reaches the host through this pointer; the host
// constructed last holds it.
WebHost* gLive = nullptr;

// 1 when the page's host knows the method (it then shows what it stands for), 0 when not.
// clang-format off
EM_JS(int, ttHostCall, (const char* method, const char* argsJson, const char* line), {
    const host = window.ttHost;
    if (!host) return 0;
    return host.call(UTF8ToString(method), JSON.parse(UTF8ToString(argsJson)), UTF8ToString(line))
               ? 1
               : 0;
});
// clang-format on

// clang-format off
EM_JS(void, ttHostLogGet, (const char* line), {
    if (window.ttHost) window.ttHost.log(UTF8ToString(line));
});
// clang-format on

std::string jsonArray(std::span<const std::string> args) {
    std::string s = "[";
    for (const auto& a : args) {
        // Even an empty argument adds two quotes, so a size above 1 means an element came before.
        if (s.size() > 1) s += ',';
        s += '"';
        for (unsigned char c : a) {
            if (c == '"' || c == '\\') {
                s += '\\';
                s += static_cast<char>(c);
            } else if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                s += "\\u00";
                s += hex[c >> 4];
                s += hex[c & 15];
            } else {
                s += static_cast<char>(c);
            }
        }
        s += '"';
    }
    return s + "]";
}

}  // namespace

WebHost::WebHost(std::optional<std::string> platformName, std::string callbackObject)
    : platformName_(std::move(platformName)), callbackObject_(std::move(callbackObject)) {
    gLive = this;
}

WebHost::~WebHost() {
    // A newer host may have taken the pointer, and destroying an older one must not disconnect it.
    if (gLive == this) gLive = nullptr;
}

host::HostHandle WebHost::findClass(std::string_view name) {
    if (name != host::kPlayerClass) throw host::HostError("no class " + std::string(name));
    return kClassHandle;
}

host::HostHandle WebHost::getStaticObject(host::HostHandle cls, std::string_view field) {
    if (cls != kClassHandle || field != host::kCurrentActivity)
        throw host::HostError("no static field " + std::string(field));
    return kActivityHandle;
}

std::optional<std::string> WebHost::getStaticText(host::HostHandle object, std::string_view field) {
    if (object != kActivityHandle || field != "platformName")
        throw host::HostError("no static field " + std::string(field));
    ttHostLogGet(("get " + std::string(field)).c_str());
    return platformName_;
}

void WebHost::call(host::HostHandle object, std::string_view method,
                   std::span<const std::string> args) {
    if (object != kActivityHandle) throw host::HostError("not the activity");
    const std::string name(method);
    // The same line as the desktop host's log, so that both hosts' records compare.
    const std::string line = host::DesktopHost::logLine(method, args);
    // The temporary JSON string lives until this whole expression ends, so its pointer holds
    // during the call. A page without a host and a refused method both return 0 and throw here.
    if (!ttHostCall(name.c_str(), jsonArray(args).c_str(), line.c_str()))
        throw host::HostError("the host has no method " + name);
}

void WebHost::report(const std::string& rewardIndex) {
    host::sendToScene(callbackObject_, "ReceiveRewardFromAndroid", rewardIndex);
}

}  // namespace engine::web

// The page's host answers a rewarded video here.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_web_host_report(const char* rewardIndex) {
    if (engine::web::gLive && rewardIndex) engine::web::gLive->report(rewardIndex);
}
