// Sound for a host: puts the OpenAL back end on the engine. Game code never includes this; it
// uses AudioSource, AudioListener and AudioBackend::setListenerVolume.
#pragma once

namespace sk {

class Engine;

// Opens the default sound device. Without one (no sound card, a broken driver) the engine keeps
// a silent back end, says so in one log line, and every source behaves the same. True when a
// device is open. The listener volume already set on the engine carries over.
bool installAudio(Engine& engine);

}  // namespace sk
