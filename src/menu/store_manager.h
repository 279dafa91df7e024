// A generic coin shop: fills its item buttons from item records and charges an item's price to
// the saved coin balance when its button is pressed.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

struct VirtualItem {
    std::string Name;
    int ItemID = 1;  // 1-based place in the store's list
    std::string ItemKey;
    int Price = 0;
    int AmountToGive = 0;
    engine::TextureRef Icon;
    engine::Ref<engine::Button> ItemButton;
    static void reflect(engine::RecordBuilder<VirtualItem>& r);
};

class StoreManager : public engine::Component {
  public:
    std::vector<VirtualItem> VirtualItems;
    std::vector<engine::Ref<engine::SceneObject>> MessageDialogue;  // 0: bought, 1: too few coins
    engine::Ref<engine::Text> Coins;

    void onStart() override;
    void InitializeStore();
    // Buys the item whose ItemID is `id`; too few coins shows the second message instead.
    void PurchaseVirtualItem(int id);
    void UpdateCoins();

    static void reflect(engine::TypeBuilder<StoreManager>& t);
};

void registerMenuComponents();
