// A panel that loads one native advertisement through the advertising SDK and fills its own text
// and image widgets with it. Each enabling loads a fresh advertisement, each disabling disposes it.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Text;
class Image;
class Button;
namespace host {
class NativeAd;
class AdChoices;
}  // namespace host
}  // namespace engine

class NativeAdTest : public engine::Component {
  private:
    std::shared_ptr<engine::host::NativeAd> nativeAd;

  public:
    engine::Ref<engine::SceneObject> cnvs;
    std::string pIdNative;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> socialContext;
    engine::Ref<engine::Image> coverImage;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> callToAction;
    engine::Ref<engine::Button> callToActionButton;

  private:
    engine::Ref<engine::host::AdChoices> adChoices;

  public:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The interface event pass: puts the images that have arrived into the widgets.
    void onUpdate() override;

    void showNativeAd();
    void hideNativeAd();
    void Log(const std::string& s);

    // The advertisement being shown (tests).
    const std::shared_ptr<engine::host::NativeAd>& ad() const { return nativeAd; }

    static void reflect(engine::TypeBuilder<NativeAdTest>& t);

  private:
    void disposeAd();
    void applyImages();
    // Puts the images in place as they arrive, also while this component is disabled (the match
    // scene keeps it off and reaches it through its show and hide hooks only).
    engine::Routine ShowImages(std::shared_ptr<engine::host::NativeAd> ad);
};
