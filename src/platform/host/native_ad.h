// The advertising SDK's native advertisement, as a desktop stand-in: an advertisement for a
// placement is read from the game's own assets ("ads/ads.json" and the images it names), with the
// SDK's callbacks (delivered on the main thread, a frame after the request) and its timed image
// loaders. An image address is a plain path inside the asset folder; any other address fails.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"

namespace engine {
class Button;
}

namespace engine::host {

class NativeAd : public std::enable_shared_from_this<NativeAd> {
  public:
    enum class Picture { Icon, Cover, AdChoices };

    // An advertisement object for `placementId`, reading from `assetRoot`; nothing loads yet.
    static std::shared_ptr<NativeAd> create(std::filesystem::path assetRoot,
                                            std::string placementId);

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onImpression;
    std::function<void()> onClicked;

    // Counts the impression once the ad has loaded, and clicks on these buttons (and only them).
    void registerForImpressions(SceneObject& object, const std::vector<Button*>& clickable);
    // Starts loading; onLoaded or onFailed follows at the start of the next frame.
    void load();

    bool isLoaded() const { return loaded_; }
    const std::string& placementId() const { return placement_; }
    const std::string& title() const { return title_; }
    const std::string& socialContext() const { return social_; }
    const std::string& callToAction() const { return cta_; }
    const std::string& iconImageUrl() const { return urls_[0]; }
    const std::string& coverImageUrl() const { return urls_[1]; }
    const std::string& adChoicesImageUrl() const { return urls_[2]; }

    // A timed loader: waits as a download would (real time), then reads the picture at `url`.
    // Start it as a routine of a component; it does nothing once the ad is disposed.
    static Routine loadImage(std::shared_ptr<NativeAd> ad, Picture which, std::string url);
    // Null until that picture has loaded.
    TextureRef iconImage() const { return pictures_[0]; }
    TextureRef coverImage() const { return pictures_[1]; }
    TextureRef adChoicesImage() const { return pictures_[2]; }

    bool isValid() const { return !disposed_; }
    void dispose();

    // The relay's click from a registered button.
    void clicked();
    // Why `url` cannot name a picture of the asset folder, or empty when it can.
    static std::string addressProblem(std::string_view url);

  private:
    NativeAd(std::filesystem::path root, std::string placement);
    void finishLoad();
    void maybeImpression();

    std::filesystem::path root_;
    std::string placement_;
    std::string title_, social_, cta_;
    std::string urls_[3];
    TextureRef pictures_[3];
    bool loading_ = false, loaded_ = false, disposed_ = false, impressionLogged_ = false;
    Ref<SceneObject> registered_;
};

// The SDK's ad-choices widget: shows the ad-choices picture of the advertisement handed to it on
// the Image of its own object.
class AdChoices : public Component {
  public:
    void setAd(const NativeAd& ad);
    static void reflect(TypeBuilder<AdChoices>&) {}
};

// Registers AdChoices and the SDK's click relay for scene files.
void registerNativeAdComponents();

}  // namespace engine::host
