/*
 * Plays the menu track or the next in-run track through one looping audio source. awake finds or
 * adds that source, and both play methods do nothing until it exists.
 */
#include "motorcycle/MusicController.h"

#include "platform/Engine.h"
#include "platform/Singleton.h"
#include "platform/audio/AudioSource.h"
#include "core/Configuration.h"

namespace sk {

MusicController* MusicController::Instance() { return singletonInstance<MusicController>(); }

void MusicController::describe(Fields<MusicController>& f) {
  f.field("MenuMusic", &MusicController::MenuMusic)
      .field("IngameMusic", &MusicController::IngameMusic)
      .message("setMenuMusic", &MusicController::setMenuMusic)
      .message("setInGameMusic", &MusicController::setInGameMusic);
}

void MusicController::awake() {
  if (!keepFirstInstance(this)) return;
  audio = gameObject().getComponent<AudioSource>();
  if (!audio) audio = gameObject().addComponent<AudioSource>();
  AudioSource* a = audio.get();
  a->ignoreListenerVolume = true;
  a->loop = true;
  indiceIngameMusic = 0;
  // Muting works through the volume, so tracks still start and the in-run index still advances
  // while music is off.
  if (!Configuration::Instance().getMusic()) a->volume = 0;
}

void MusicController::setMenuMusic() {
  if (AudioSource* a = audio.get()) a->play(MenuMusic);
}

void MusicController::setInGameMusic() {
  if (IngameMusic.empty()) return;
  // The index is a public field, so it is checked before use; three tracks play as 0, 1, 2, 0.
  if (indiceIngameMusic < 0 || indiceIngameMusic >= int(IngameMusic.size())) indiceIngameMusic = 0;
  if (AudioSource* a = audio.get()) a->play(IngameMusic[size_t(indiceIngameMusic)]);
  indiceIngameMusic = (indiceIngameMusic + 1) % int(IngameMusic.size());
}

SK_REGISTER_COMPONENT(MusicController)

}  // namespace sk
