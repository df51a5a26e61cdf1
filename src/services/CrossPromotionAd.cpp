/*
 * Loads an ad's picture from the web or the content folder; both ways end in one shared handler
 * that decodes the bytes, marks the ad available or logs why not, and then calls `done`.
 */
#include "services/CrossPromotionAd.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

bool isContentPicturePath(const std::string& a) {
  if (a.empty() || a.size() > 512 || a[0] == '/' || a.find(':') != std::string::npos) return false;
  for (unsigned char c : a)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  size_t start = 0;
  // The <= lets a trailing slash be seen as an empty last part: for "a/" start becomes 2, the
  // size, and the path is refused.
  while (start <= a.size()) {
    size_t slash = a.find('/', start);
    std::string part = a.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

void CrossPromotionAd::DownloadImage(Engine& e, std::function<void()> done, web::Limits limits) {
  // A weak reference, so a pending download does not keep the ad alive; if the ad is gone the
  // result is dropped, but `done` still runs.
  std::weak_ptr<CrossPromotionAd> self = weak_from_this();
  auto finish = [self, done](bool ok, const std::string& bytes, const std::string& error) {
    auto me = self.lock();
    if (me && ok) {
      std::string why;
      if (auto s = Sprite::decode(bytes, why, {0.5f, 0.5f}, kPixelsPerUnit)) {
        me->_image = std::move(s);
        me->_available = true;
      } else {
        log::warning("cross-promotion picture " + me->_imageUrl + " is no picture: " + why);
      }
    } else if (me) {
      log::warning("cross-promotion picture " + me->_imageUrl + " not loaded: " + error);
    }
    if (done) done();
  };
  if (web::isWebUrl(_imageUrl)) {
    web::WebClient::of(e).get(
        _imageUrl, [finish](const web::Response& r) { finish(r.ok, r.body, r.error); }, limits);
    return;
  }
  // A picture shipped with the game; read between frames like an answer from the web.
  std::string path = isContentPicturePath(_imageUrl) ? e.content().path(_imageUrl) : std::string();
  // Even a refused path is reported from the posted task, so `done` never runs inside
  // DownloadImage() itself.
  e.post([finish, path, limits] {
    if (path.empty()) return finish(false, {}, "not an http or https address nor a picture of the content folder");
    auto bytes = files::read(path);
    if (!bytes) return finish(false, {}, "not found in the content folder");
    if (bytes->size() > limits.maxBytes) return finish(false, {}, "larger than the size limit");
    finish(true, *bytes, {});
  });
}

}  // namespace sk
