#include "state/settings.h"

#include "platform/storage/key_value_store.h"

namespace {
constexpr const char* kProKey = "pro";
}  // namespace

Settings* Settings::instance_ = nullptr;
engine::KeyValueStore* Settings::store_ = nullptr;

Settings& Settings::Instance() {
    if (!instance_) {
        instance_ = new Settings();
        instance_->load();
    }
    return *instance_;
}

void Settings::attach(engine::KeyValueStore* store) {
    store_ = store;
    if (store && instance_) instance_->load();
}

void Settings::load() { pro_ = store_ && store_->get(kProKey, 0) == 1; }

void Settings::pro(bool on) {
    pro_ = on;
    if (!store_) return;
    store_->set(kProKey, on ? 1 : 0);
    // A failed write is reported by the store; the switch still holds for this run.
    store_->save();
}
