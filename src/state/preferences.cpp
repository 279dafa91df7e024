#include "state/preferences.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"

// One row per saved entry, in the order they are read and written.
struct Preferences::Entry {
    const char* key;
    std::int32_t fallback;
    std::int32_t Preferences::*field;
};

const Preferences::Entry Preferences::kEntries[] = {
    {"israte", 0, &Preferences::_isRate},
    {"level", 1, &Preferences::_level},
    {"coins", 0, &Preferences::_coins},
    {"rateUs", 1, &Preferences::_rateUs},
    {"ads", 0, &Preferences::_ads},
    {"isSelectTable", 0, &Preferences::_isSelectTable},
    {"isSelectRacket", 0, &Preferences::_isSelectRacket},
    {"isBuyTable1", 1, &Preferences::_isBuyTable1},
    {"isBuyTable2", 0, &Preferences::_isBuyTable2},
    {"isBuyTable3", 0, &Preferences::_isBuyTable3},
    {"isBuyTable4", 0, &Preferences::_isBuyTable4},
    {"isBuyTable5", 0, &Preferences::_isBuyTable5},
    {"isBuyTable6", 0, &Preferences::_isBuyTable6},
    {"isBuyRacket1", 1, &Preferences::_isBuyRacket1},
    {"isBuyRacket2", 0, &Preferences::_isBuyRacket2},
    {"isBuyRacket3", 0, &Preferences::_isBuyRacket3},
    {"isBuyRacket4", 0, &Preferences::_isBuyRacket4},
    {"isBuyRacket5", 0, &Preferences::_isBuyRacket5},
    {"isBuyRacket6", 0, &Preferences::_isBuyRacket6},
    {"isBuyRacket7", 0, &Preferences::_isBuyRacket7},
    {"isBuyRacket8", 0, &Preferences::_isBuyRacket8},
};

Preferences* Preferences::_instance = nullptr;
engine::KeyValueStore* Preferences::store_ = nullptr;
int Preferences::batchDepth_ = 0;
bool Preferences::batchDirty_ = false;

namespace {

// Progress that only lives in memory is lost at exit: say so once per unattached stretch, not on
// every coin.
bool reportedMissingStore = false;

void reportMissingStore() {
    if (reportedMissingStore) return;
    reportedMissingStore = true;
    engine::log::reportError(
        "Preferences: no key-value store attached; progress is kept in memory only and is lost "
        "at exit");
}

}  // namespace

Preferences& Preferences::Instance() {
    // Created on first use and kept for the life of the process, across every scene load.
    if (!_instance) _instance = new Preferences();
    return *_instance;
}

void Preferences::attach(engine::KeyValueStore* store) {
    store_ = store;
    if (!store) return;  // detaching keeps the values in memory for the rest of the run
    reportedMissingStore = false;
    // The store is the truth at attachment: whatever was set in memory before is replaced.
    if (_instance) _instance->Load();
}

Preferences::Preferences() { Load(); }

void Preferences::Load() {
    if (!store_) {
        reportMissingStore();
        for (const Entry& e : kEntries) this->*e.field = e.fallback;
        return;
    }
    for (const Entry& e : kEntries) this->*e.field = store_->get(e.key, e.fallback);
    // Levels count from 1: a level below it would lock every level, the first included, for good.
    if (_level < 1) {
        engine::log::reportError("Preferences: saved level " + std::to_string(_level) +
                                 " is below 1; using 1");
        _level = 1;
    }
}

Preferences::Batch::Batch() { ++batchDepth_; }

Preferences::Batch::~Batch() {
    if (--batchDepth_ > 0 || !batchDirty_) return;
    batchDirty_ = false;
    Instance().Save();
}

void Preferences::Save() {
    if (batchDepth_ > 0) {
        batchDirty_ = true;
        return;
    }
    if (!store_) {
        reportMissingStore();
        return;
    }
    for (const Entry& e : kEntries) store_->set(e.key, this->*e.field);
    // A failed write is reported by the store itself; the values stay right in memory.
    lastSaveOk_ = store_->save();
}

void Preferences::set(std::int32_t& field, std::int32_t value) {
    field = value;
    Save();
}

void Preferences::Reset() {
    if (store_) {
        store_->deleteAll();
        store_->save();
    }
    Load();
}

void Preferences::AddCoins(std::int64_t amount) {
    // Summed wide and clamped: a balance at the limit stays there instead of wrapping round.
    constexpr std::int64_t kFar = std::int64_t{1} << 40;  // past either limit from any balance
    const std::int64_t sum = std::int64_t{_coins} + std::clamp(amount, -kFar, kFar);
    set(_coins, static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max())));
}

void Preferences::Level(std::int32_t value) { set(_level, value); }
void Preferences::Coins(std::int32_t value) { set(_coins, value); }
void Preferences::RateUs(std::int32_t value) { set(_rateUs, value); }
void Preferences::isRate(std::int32_t value) { set(_isRate, value); }
void Preferences::SelectTable(std::int32_t value) { set(_isSelectTable, value); }
void Preferences::SelectRacket(std::int32_t value) { set(_isSelectRacket, value); }
void Preferences::BuyTable2(std::int32_t value) { set(_isBuyTable2, value); }
void Preferences::BuyTable3(std::int32_t value) { set(_isBuyTable3, value); }
void Preferences::BuyTable4(std::int32_t value) { set(_isBuyTable4, value); }
void Preferences::BuyTable5(std::int32_t value) { set(_isBuyTable5, value); }
void Preferences::BuyTable6(std::int32_t value) { set(_isBuyTable6, value); }
void Preferences::BuyRacket2(std::int32_t value) { set(_isBuyRacket2, value); }
void Preferences::BuyRacket3(std::int32_t value) { set(_isBuyRacket3, value); }
void Preferences::BuyRacket4(std::int32_t value) { set(_isBuyRacket4, value); }
void Preferences::BuyRacket5(std::int32_t value) { set(_isBuyRacket5, value); }
void Preferences::BuyRacket6(std::int32_t value) { set(_isBuyRacket6, value); }
void Preferences::BuyRacket7(std::int32_t value) { set(_isBuyRacket7, value); }
void Preferences::BuyRacket8(std::int32_t value) { set(_isBuyRacket8, value); }
