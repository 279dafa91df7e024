// Everything that survives a restart: unlocked level, coins, owned and selected tables and
// rackets, and the rating flags. The only user of prefs.json (the game's own settings keep a file
// of their own, see settings.h); every change is written through at once, so a crash never loses
// a purchase or a reward. An action that changes several entries (a purchase: the price and the
// ownership; a won level: the coins and the unlock) opens a Batch, so that it is one save.
#pragma once

#include <cstdint>

namespace engine {
class KeyValueStore;
}

class Preferences {
  public:
    // The single instance, created on first use and loaded from the attached store (defaults when
    // none is attached yet).
    static Preferences& Instance();

    // Binds the process's durable store and loads every value from it, replacing what is in
    // memory. The store is not owned: it must outlive its attachment, and attach(nullptr) must be
    // called before it goes away; detaching keeps the values in memory, and from then on they
    // live in memory only.
    static void attach(engine::KeyValueStore* store);

    // Getters return the in-memory value and never read the store; setters store the value, write
    // all 21 entries and flush.
    std::int32_t Level() const { return _level; }
    void Level(std::int32_t value);
    std::int32_t Coins() const { return _coins; }
    void Coins(std::int32_t value);
    // Adds `amount` (a negative one takes away) and saves; the balance stops at the 32-bit
    // limits instead of wrapping. Wide, so that a caller may negate any 32-bit price.
    void AddCoins(std::int64_t amount);
    std::int32_t RateUs() const { return _rateUs; }
    void RateUs(std::int32_t value);
    std::int32_t isRate() const { return _isRate; }
    void isRate(std::int32_t value);
    std::int32_t SelectTable() const { return _isSelectTable; }
    void SelectTable(std::int32_t value);
    std::int32_t SelectRacket() const { return _isSelectRacket; }
    void SelectRacket(std::int32_t value);

    std::int32_t BuyTable2() const { return _isBuyTable2; }
    void BuyTable2(std::int32_t value);
    std::int32_t BuyTable3() const { return _isBuyTable3; }
    void BuyTable3(std::int32_t value);
    std::int32_t BuyTable4() const { return _isBuyTable4; }
    void BuyTable4(std::int32_t value);
    std::int32_t BuyTable5() const { return _isBuyTable5; }
    void BuyTable5(std::int32_t value);
    std::int32_t BuyTable6() const { return _isBuyTable6; }
    void BuyTable6(std::int32_t value);

    std::int32_t BuyRacket2() const { return _isBuyRacket2; }
    void BuyRacket2(std::int32_t value);
    std::int32_t BuyRacket3() const { return _isBuyRacket3; }
    void BuyRacket3(std::int32_t value);
    std::int32_t BuyRacket4() const { return _isBuyRacket4; }
    void BuyRacket4(std::int32_t value);
    std::int32_t BuyRacket5() const { return _isBuyRacket5; }
    void BuyRacket5(std::int32_t value);
    std::int32_t BuyRacket6() const { return _isBuyRacket6; }
    void BuyRacket6(std::int32_t value);
    std::int32_t BuyRacket7() const { return _isBuyRacket7; }
    void BuyRacket7(std::int32_t value);
    std::int32_t BuyRacket8() const { return _isBuyRacket8; }
    void BuyRacket8(std::int32_t value);

    // While one lives, setters change the values in memory only; when the outermost one ends, every
    // change made under it is written in one atomic save. So a kill at any instant leaves the state
    // before the action or the state after it, never half of it.
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Whether the last save reached the file (true while nothing has failed yet).
    bool lastSaveOk() const { return lastSaveOk_; }

    // Empties the whole store, flushes it and loads again, so every value returns to its default
    // and the store holds no entries until the next change.
    void Reset();

  private:
    struct Entry;
    static const Entry kEntries[];

    Preferences();
    void Load();
    void Save();
    void set(std::int32_t& field, std::int32_t value);

    static Preferences* _instance;
    static int batchDepth_;
    static bool batchDirty_;
    bool lastSaveOk_ = true;
    static engine::KeyValueStore* store_;

    // Owned and flag values are 0 or 1; stored values are kept as they are, without range checks,
    // except a level below 1, which loads as 1.
    std::int32_t _level = 1;
    std::int32_t _coins = 0;
    std::int32_t _rateUs = 1;
    std::int32_t _ads = 0;  // carried in the store only; nothing reads it
    std::int32_t _isRate = 0;
    std::int32_t _isSelectTable = 0;
    std::int32_t _isSelectRacket = 0;
    std::int32_t _isBuyTable1 = 1;  // the first table and racket are always owned
    std::int32_t _isBuyTable2 = 0;
    std::int32_t _isBuyTable3 = 0;
    std::int32_t _isBuyTable4 = 0;
    std::int32_t _isBuyTable5 = 0;
    std::int32_t _isBuyTable6 = 0;
    std::int32_t _isBuyRacket1 = 1;
    std::int32_t _isBuyRacket2 = 0;
    std::int32_t _isBuyRacket3 = 0;
    std::int32_t _isBuyRacket4 = 0;
    std::int32_t _isBuyRacket5 = 0;
    std::int32_t _isBuyRacket6 = 0;
    std::int32_t _isBuyRacket7 = 0;
    std::int32_t _isBuyRacket8 = 0;
};
