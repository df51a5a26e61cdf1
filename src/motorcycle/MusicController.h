// The music player on "MusicSource": the menu track and the in-run tracks, one after another
// run by run. It lives for the whole application; a later copy (a scene that brings its own)
// goes away. Its source ignores the listener volume: music has its own switch.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class AudioSource;

class MusicController : public Component {
  SK_COMPONENT(MusicController)
 public:
  std::string MenuMusic;
  std::vector<std::string> IngameMusic;
  int indiceIngameMusic = 0;
  Handle<AudioSource> audio;

  static MusicController* Instance();
  static void describe(Fields<MusicController>& f);
  void awake() override;

  void setMenuMusic();
  void setInGameMusic();
};

}  // namespace sk
