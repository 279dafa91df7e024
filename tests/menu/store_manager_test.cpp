// The coin shop: its buttons filled from the items, and purchases charged to the saved balance.
#include "menu/store_manager.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_binding.h"
#include "state/preferences.h"
#include "support/temp_preferences.h"

namespace {

// Each test gets a shop with two items, "Gold bat" at 300 coins and "Blue table" at 500, wired by
// hand the way a scene would do it. Tests set the saved balance, run one frame so that the store
// fills its labels, then click through press() and read back the dialogues, the coin label and the
// preferences.
class StoreManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both registrations come before any component is added to an object.
        registerMenuComponents();
        engine::registerUiComponents();
        shop = &rt.createObject("Shop").addComponent<StoreManager>();
        for (int i = 0; i < 2; ++i) {
            auto& b = rt.createObject("Item" + std::to_string(i + 1));
            auto& button = b.addComponent<engine::Button>();
            rt.createObject("Name", &b).addComponent<engine::Text>();
            rt.createObject("Price", &b).addComponent<engine::Text>();
            rt.createObject("Icon", &b).addComponent<engine::Image>();
            VirtualItem item;
            // IDs start at 1 while the list index starts at 0: the bat is index 0 with ID 1.
            item.Name = i == 0 ? "Gold bat" : "Blue table";
            item.ItemID = i + 1;
            item.Price = i == 0 ? 300 : 500;
            item.ItemButton = button.refAs<engine::Button>();
            shop->VirtualItems.push_back(item);
        }
        // The position in MessageDialogue carries the meaning: index 0 is shown after a purchase,
        // index 1 when the coins fall short. Both start hidden, so a later shown() proves that the
        // store opened them.
        for (const char* name : {"Bought", "TooFew"}) {
            auto& m = rt.createObject(name);
            m.setActive(false);
            shop->MessageDialogue.push_back(m.ref());
        }
        coins = &rt.createObject("Coins").addComponent<engine::Text>();
        shop->Coins = coins->refAs<engine::Text>();
    }
    bool shown(const char* name) { return rt.findByPath(name)->activeSelf(); }
    // Takes the zero-based list index, not the ItemID. The fixture binds no click itself, so a
    // frame must have run before the button does anything.
    void press(int item) {
        auto& button = *shop->VirtualItems[static_cast<std::size_t>(item)].ItemButton;
        engine::runBindings(button.onClick, {}, "test");
    }

    // Declared before the runtime, so the temporary preferences exist first and are destroyed
    // last.
    testing_support::TempPreferences prefs;
    engine::Runtime rt;
    StoreManager* shop = nullptr;
    engine::Text* coins = nullptr;
};

TEST_F(StoreManagerTest, StartFillsTheButtonsAndShowsTheBalance) {
    Preferences::Instance().Coins(120);
    rt.frame(0.1f);
    EXPECT_EQ(rt.findByPath("Item1/Name")->getComponent<engine::Text>()->text, "Gold bat");
    EXPECT_EQ(rt.findByPath("Item2/Price")->getComponent<engine::Text>()->text, "500");
    EXPECT_EQ(coins->text, "120");
}

TEST_F(StoreManagerTest, ExactlyThePriceBuysTooFewCoinsDoNot) {
    // One coin below the bat's price of 300: the refusal must leave all 299 in place.
    Preferences::Instance().Coins(299);
    rt.frame(0.1f);
    press(0);
    EXPECT_TRUE(shown("TooFew"));
    EXPECT_FALSE(shown("Bought"));
    EXPECT_EQ(Preferences::Instance().Coins(), 299);

    Preferences::Instance().Coins(300);
    press(0);
    EXPECT_TRUE(shown("Bought"));
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
    EXPECT_EQ(coins->text, "0");
    engine::KeyValueStore reopened(prefs.dir());  // saved at once
    // The default of -1 tells a missing entry apart from a saved balance of 0.
    EXPECT_EQ(reopened.get("coins", -1), 0);
}

TEST_F(StoreManagerTest, PressingTwiceChargesTwice) {
    Preferences::Instance().Coins(1000);
    rt.frame(0.1f);
    // Two tables at 500 each use up the 1000 coins exactly, so a click that was ignored would
    // leave 500.
    press(1);
    press(1);
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
    shop->PurchaseVirtualItem(7);  // no such item: reported, nothing charged
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
}

}  // namespace
