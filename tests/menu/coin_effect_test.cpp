// The "+N" beside a coin counter: shown only when the saved balance rises after the scene has
// started, rising and fading out over its time, and gone again afterwards.
#include "menu/coin_effect.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "state/preferences.h"
#include "support/temp_preferences.h"

namespace {

class CoinEffectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Preferences::Instance().Coins(700);  // what the player has on entering the scene
        engine::SceneObject& o = rt.createObject("Gain");
        rect = &o.addComponent<engine::UiRect>();
        rect->anchoredPosition = {10.0f, -20.0f};
        text = &o.addComponent<engine::Text>();
        text->text = "placeholder";
        text->color = {1.0f, 0.8f, 0.3f, 1.0f};
        effect = &o.addComponent<CoinGainEffect>();
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 10.0f + 0.5f); ++i) rt.frame(0.1f);
    }

    testing_support::TempPreferences prefs;
    engine::Runtime rt;
    engine::UiRect* rect = nullptr;
    engine::Text* text = nullptr;
    CoinGainEffect* effect = nullptr;
};

TEST_F(CoinEffectTest, TheBalanceAtStartIsTheBaselineAndARiseShowsTheGainRisingAndFading) {
    rt.frame(0.1f);
    seconds(0.5f);
    EXPECT_FALSE(effect->playing()) << "entering a scene shows nothing";
    EXPECT_EQ(text->text, "");

    Preferences::Instance().AddCoins(1000);  // the video reward
    rt.frame(0.1f);
    ASSERT_TRUE(effect->playing());
    EXPECT_EQ(text->text, "+1000");
    EXPECT_EQ(effect->gain(), 1000);
    const float startY = rect->anchoredPosition.y;
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    seconds(0.4f);
    const float midY = rect->anchoredPosition.y;
    EXPECT_GT(midY, startY) << "rises";
    EXPECT_FLOAT_EQ(text->color.a, 1.0f) << "fully seen in its first half";
    seconds(0.6f);
    EXPECT_GT(rect->anchoredPosition.y, midY);
    EXPECT_LT(text->color.a, 0.5f) << "fades";
    EXPECT_GT(text->color.a, 0.0f);
    seconds(0.4f);  // past 1.2 s
    EXPECT_FALSE(effect->playing());
    EXPECT_EQ(text->text, "");
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -20.0f) << "back where the next one starts";
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
}

TEST_F(CoinEffectTest, APurchaseShowsNothingAndTheNextRiseShowsOnlyItsOwnGain) {
    rt.frame(0.1f);
    Preferences::Instance().AddCoins(-200);  // bought a table
    seconds(0.3f);
    EXPECT_FALSE(effect->playing());
    EXPECT_EQ(text->text, "");

    Preferences::Instance().AddCoins(50);  // a won level, counted from the lowered balance
    rt.frame(0.1f);
    EXPECT_EQ(text->text, "+50");
    seconds(0.5f);
    Preferences::Instance().AddCoins(1000);  // a second reward while the first shows
    rt.frame(0.1f);
    EXPECT_EQ(text->text, "+1000");
    seconds(0.9f);
    EXPECT_TRUE(effect->playing()) << "started again with the second rise";
    seconds(0.5f);
    EXPECT_FALSE(effect->playing());
}

TEST_F(CoinEffectTest, PlaysOutWhileTheGameIsPaused) {
    rt.frame(0.1f);
    rt.setTimeScale(0.0f);  // a dialog stopped the match
    Preferences::Instance().AddCoins(50);
    rt.frame(0.1f);
    EXPECT_EQ(text->text, "+50");
    seconds(1.4f);
    EXPECT_EQ(text->text, "");
}

}  // namespace
