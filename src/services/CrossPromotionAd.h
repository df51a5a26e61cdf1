// One promoted game of the cross-promotion feed: its store address, its picture's address and,
// once downloaded and decoded, the picture.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/WebClient.h"
#include "platform/render/Sprite.h"

namespace sk {

class Engine;

class CrossPromotionAd : public std::enable_shared_from_this<CrossPromotionAd> {
 public:
  static constexpr float kPixelsPerUnit = 56;

  CrossPromotionAd(std::string url, std::string imageUrl) : _url(std::move(url)), _imageUrl(std::move(imageUrl)) {}

  const std::string& url() const { return _url; }
  void setUrl(std::string u) { _url = std::move(u); }
  const std::string& imageUrl() const { return _imageUrl; }
  const std::shared_ptr<Sprite>& sprite() const { return _image; }
  void setSprite(std::shared_ptr<Sprite> s) { _image = std::move(s); }
  bool IsAvailable() const { return _available; }
  // The store address when the picture is ready, else the empty text.
  std::string OnTouched() const { return _available ? _url : std::string(); }

  // Fetches the picture (http or https through the web client; a plain relative path is a
  // picture of the content folder, nothing outside it), decodes it and marks the ad available
  // when that worked. `done` runs once, later, between frames, whatever happened.
  void DownloadImage(Engine& e, std::function<void()> done, web::Limits limits = {});

 private:
  std::string _url;
  std::string _imageUrl;
  std::shared_ptr<Sprite> _image;
  bool _available = false;
};

// Whether an address names a file inside the content folder: relative, no scheme, no "..".
bool isContentPicturePath(const std::string& address);

}  // namespace sk
