#include "menu/store_manager.h"

#include "menu/coin_effect.h"
#include "menu/main_menu.h"
#include "menu/settings_panel.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "state/preferences.h"

void VirtualItem::reflect(engine::RecordBuilder<VirtualItem>& r) {
    r.field("Name", &VirtualItem::Name);
    r.field("ItemID", &VirtualItem::ItemID);
    r.field("ItemKey", &VirtualItem::ItemKey);
    r.field("Price", &VirtualItem::Price);
    r.field("AmountToGive", &VirtualItem::AmountToGive);
    r.field("Icon", &VirtualItem::Icon);
    r.field("ItemButton", &VirtualItem::ItemButton);
}

void StoreManager::onStart() {
    InitializeStore();
    UpdateCoins();
}

// Bindings are appended, so a second run would leave two on a button and one press could charge
// twice.
void StoreManager::InitializeStore() {
    for (const VirtualItem& item : VirtualItems) {
        if (!item.ItemButton) continue;
        engine::Transform& button = item.ItemButton->transform();
        if (engine::Transform* t = button.find("Name"))
            if (auto* text = t->object().getComponent<engine::Text>()) text->text = item.Name;
        if (engine::Transform* t = button.find("Price"))
            if (auto* text = t->object().getComponent<engine::Text>())
                text->text = std::to_string(item.Price);
        if (engine::Transform* t = button.find("Icon"))
            if (auto* image = t->object().getComponent<engine::Image>()) image->texture = item.Icon;
        // The id as it is now, like a handler that captured it.
        engine::UiBinding press;
        press.target = object().ref();
        press.component = type();
        // Must match the operation name in reflect: the link is text, so the compiler does not
        // catch a mismatch.
        press.operation = "PurchaseVirtualItem";
        press.argument = item.ItemID;
        item.ItemButton->onClick.push_back(std::move(press));
    }
}

void StoreManager::PurchaseVirtualItem(int id) {
    // Ids select by position, so an ItemID has to equal its item's place in the list: with 3
    // items, id 3 reads index 2, while 0 and 4 are logged and charge nothing.
    if (id < 1 || id > static_cast<int>(VirtualItems.size())) {
        engine::log::reportError("StoreManager: no item " + std::to_string(id));
        return;
    }
    const VirtualItem& item = VirtualItems[static_cast<std::size_t>(id - 1)];
    Preferences& prefs = Preferences::Instance();
    auto message = [this](std::size_t i) {
        if (i < MessageDialogue.size() && MessageDialogue[i]) MessageDialogue[i]->setActive(true);
    };
    // A balance equal to the price is enough: 50 coins buy a 50-coin item and leave 0.
    if (prefs.Coins() < item.Price) {
        message(1);
        return;
    }
    prefs.AddCoins(-std::int64_t{item.Price});  // saves
    message(0);
    UpdateCoins();
}

void StoreManager::UpdateCoins() {
    if (Coins) Coins->text = std::to_string(Preferences::Instance().Coins());
}

void StoreManager::reflect(engine::TypeBuilder<StoreManager>& t) {
    t.field("VirtualItems", &StoreManager::VirtualItems);
    t.field("MessageDialogue", &StoreManager::MessageDialogue);
    t.field("Coins", &StoreManager::Coins);
    t.op("PurchaseVirtualItem", &StoreManager::PurchaseVirtualItem);
    t.op("UpdateCoins", &StoreManager::UpdateCoins);
}

void registerMenuComponents() {
    engine::TypeRegistry::instance().add<StoreManager>("StoreManager");
    engine::TypeRegistry::instance().add<MainMenu>("MainMenu");
    registerCoinEffect();
    registerSettingsPanel();
}
