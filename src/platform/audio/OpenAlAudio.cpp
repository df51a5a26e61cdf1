#include "platform/audio/OpenAlAudio.h"

#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace sk {

namespace {
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Below this a pitch holds the sound where it is (OpenAL cannot play at pitch 0).
constexpr float kMinPitch = 0.001f;
// OpenAL Soft mixes at most this much faster than recorded.
constexpr float kMaxPitch = 10.f;
// A streamed clip keeps this many buffers of this length queued: a second ahead at its pitch,
// refilled every frame.
constexpr int kStreamBuffers = 4;
constexpr double kStreamBufferSeconds = 0.25;
}  // namespace

namespace {
// ALSA's library, which OpenAL Soft loads for its ALSA back end, writes every step of a failed
// open (no card at all, for one) to stderr, many lines of it; the game says once that it plays
// silently instead. The handler is the library's own process-wide setting.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
void quietAlsa() {
  if (log::consoleLevel() <= LogLevel::Info) return;  // asked to see everything
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);  // stays loaded, as OpenAL keeps it
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsaError);
}
}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::create(const Options& o, std::string* why) {
  // OpenAL Soft prints driver failures to stderr; a missing sound card is normal here and
  // reported once by installAudio instead. ALSOFT_LOGLEVEL set by the user still wins.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  quietAlsa();
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return nullptr;
  };
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio());
  a->loopback_ = o.loopback;
  a->rate_ = o.sampleRate;
  ALCdevice* d = nullptr;
  std::vector<ALCint> attrs;
  if (o.loopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail("OpenAL has no loopback device");
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    d = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!d) return fail("cannot open OpenAL's loopback device");
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, o.sampleRate};
  } else {
    d = alcOpenDevice(nullptr);
    if (!d) return fail("no sound device can be opened");
  }
  // No effects are used: voices without auxiliary sends take less memory.
  attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
  attrs.push_back(0);
  ALCcontext* c = alcCreateContext(d, attrs.data());
  if (!c) {
    alcCloseDevice(d);
    return fail("the sound device refused a context");
  }
  a->device_ = d;
  a->context_ = c;
  a->slots_.reserve(128);
  a->freeSources_.reserve(128);
  alcMakeContextCurrent(c);
  if (!o.loopback) {
    ALCint f = 0;
    alcGetIntegerv(d, ALC_FREQUENCY, 1, &f);
    if (f > 0) a->rate_ = f;
  }
  const ALCchar* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
  a->deviceName_ = name ? name : "";
  // Gains and panning are computed in update(); OpenAL only places the sound around the head.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.f);
  return a;
}

OpenAlAudio::~OpenAlAudio() {
  if (!context_) return;
  makeCurrent();
  for (Slot& s : slots_) {
    alSourceStop(s.source);
    alDeleteSources(1, &s.source);
    if (s.stream) alDeleteBuffers(ALsizei(s.stream->queued.size()), s.stream->queued.data());
  }
  for (unsigned s : freeSources_) alDeleteSources(1, &s);
  for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.buffer);
  for (unsigned b : freeStreamBuffers_) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx(context_));
  alcCloseDevice(dev(device_));
}

void OpenAlAudio::makeCurrent() const {
  if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
}

float OpenAlAudio::distanceGain(float d, float minDistance, float maxDistance) {
  float lo = std::max(minDistance, 0.01f);
  if (d <= lo) return 1.f;
  if (d >= maxDistance) return 0.f;
  float g = lo / d;
  float fadeStart = maxDistance * 0.8f;
  if (d > fadeStart) g *= (maxDistance - d) / (maxDistance - fadeStart);
  return g;
}

unsigned OpenAlAudio::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
  ALuint b = 0;
  alGetError();
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return 0;
  ALenum fmt = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  bool have = audio::useSamples(*clip, [&](const std::vector<int16_t>& s) {
    alBufferData(b, fmt, s.data(), ALsizei(s.size() * sizeof(int16_t)), clip->sampleRate);
  });
  if (!have || alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    if (have) log::error("audio: OpenAL refused the sound " + clip->name);
    b = 0;
  } else {
    audio::releaseSamples(*clip);  // OpenAL copied them
  }
  buffers_[clip.get()] = Buffer{clip, b};  // a refused clip is not retried every frame
  return b;
}

unsigned OpenAlAudio::takeSource() {
  if (!freeSources_.empty()) {
    unsigned s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  ALuint s = 0;
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) {
    if (!sourceLimitLogged_) log::warning("audio: out of OpenAL sources; some sounds are skipped");
    sourceLimitLogged_ = true;
    return 0;
  }
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  return s;
}

void OpenAlAudio::releaseSlot(const Slot& s) {
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);  // also takes a stream's queue off
  freeSources_.push_back(s.source);
  if (s.stream) freeStreamBuffers_.insert(freeStreamBuffers_.end(), s.stream->queued.begin(), s.stream->queued.end());
}

// Fills one buffer with the stream's next piece (from the start again past the end of a
// looping clip); false when nothing is left to play.
bool OpenAlAudio::fill(Stream& st, const AudioClip& clip, bool loop, unsigned buffer) {
  size_t want = std::max<size_t>(1, size_t(kStreamBufferSeconds * clip.sampleRate));
  streamScratch_.resize(want * size_t(clip.channels));
  size_t got = 0;
  while (got < want) {
    size_t n = st.reader->read(streamScratch_.data() + got * size_t(clip.channels), want - got);
    got += n;
    if (n == 0) {
      if (!loop || clip.frameCount == 0) break;
      st.reader->seek(0);
    }
  }
  if (got == 0) {
    st.ended = true;
    return false;
  }
  ALenum fmt = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, fmt, streamScratch_.data(), ALsizei(got * size_t(clip.channels) * sizeof(int16_t)), clip.sampleRate);
  return true;
}

bool OpenAlAudio::startStream(Slot& slot, const AudioClip& clip, double position) {
  auto st = std::make_unique<Stream>();
  st->reader = audio::ClipReader::open(clip);
  if (!st->reader) return false;
  st->reader->seek(size_t(std::max(position, 0.0) * clip.sampleRate));
  slot.stream = std::move(st);
  return true;
}

// Takes the buffers OpenAL has played off the queue and queues them again with what follows.
void OpenAlAudio::feedStream(Slot& slot, const AudioClip& clip, bool loop) {
  Stream& st = *slot.stream;
  ALint done = 0;
  alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &done);
  for (; done > 0; --done) {
    ALuint b = 0;
    alSourceUnqueueBuffers(slot.source, 1, &b);
    st.queued.erase(std::remove(st.queued.begin(), st.queued.end(), b), st.queued.end());
    freeStreamBuffers_.push_back(b);
  }
  while (!st.ended && int(st.queued.size()) < kStreamBuffers) {
    ALuint b = 0;
    if (!freeStreamBuffers_.empty()) {
      b = freeStreamBuffers_.back();
      freeStreamBuffers_.pop_back();
    } else {
      alGetError();
      alGenBuffers(1, &b);
      if (alGetError() != AL_NO_ERROR) break;
    }
    if (!fill(st, clip, loop, b)) {
      freeStreamBuffers_.push_back(b);
      break;
    }
    alSourceQueueBuffers(slot.source, 1, &b);
    st.queued.push_back(b);
  }
}

void OpenAlAudio::prepare(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  makeCurrent();
  bufferFor(clip);
}

void OpenAlAudio::update(Engine& engine) {
  makeCurrent();
  ++frame_;

  Vec3 lpos;
  Quat lrot;
  if (AudioListener* l = AudioListener::active(engine)) {
    lpos = l->transform().position();
    lrot = l->transform().rotation();
  }
  Quat toListener = lrot.inverse();

  for (AudioSource* s : AudioSource::all()) {
    if (&s->engine() != &engine || s->gameObject().isPrototype()) continue;
    const auto& voices = s->voices();
    if (voices.empty()) continue;

    float gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f);
    if (!s->ignoreListenerVolume) gain *= std::clamp(listenerVolume_, 0.f, 1.f);
    float blend = clamp01(s->spatialBlend);
    Vec3 dir = Vec3::forward();
    if (blend > 0) {
      Vec3 rel = toListener * (s->transform().position() - lpos);
      float d = rel.length();
      gain *= lerpf(1.f, distanceGain(d, s->minDistance, s->maxDistance), blend);
      if (d > 1e-4f) dir = (lerp(Vec3::forward(), rel / d, blend)).normalized();
      if (dir.sqrLength() < 0.5f) dir = rel / d;  // straight behind at a half blend
    }
    bool hold = s->paused() || s->pitch < kMinPitch;
    float pitch = std::clamp(s->pitch, kMinPitch, kMaxPitch);

    for (const AudioSource::Voice& v : voices) {
      auto it = std::lower_bound(slots_.begin(), slots_.end(), v.id, [](const Slot& s, uint64_t id) { return s.voice < id; });
      bool fresh = it == slots_.end() || it->voice != v.id;
      bool loop = !v.oneShot && s->loop;
      if (fresh) {
        ALuint buf = v.clip->streamed ? 0 : bufferFor(v.clip);
        if (!buf && !v.clip->streamed) continue;
        ALuint src = takeSource();
        if (!src) continue;
        Slot made;
        made.voice = v.id;
        made.source = src;
        if (v.clip->streamed && (buffers_.count(v.clip.get()) || !startStream(made, *v.clip, v.position))) {
          buffers_.emplace(v.clip.get(), Buffer{v.clip, 0});  // a file gone since: not tried every frame
          freeSources_.push_back(src);
          continue;
        }
        it = slots_.insert(it, std::move(made));
        if (buf) {
          alSourcei(src, AL_BUFFER, ALint(buf));
          alSourcef(src, AL_SEC_OFFSET, float(v.position));
        }
      }
      Slot& slot = *it;
      slot.seenFrame = frame_;
      ALuint src = slot.source;
      if (slot.stream) feedStream(slot, *v.clip, loop);
      int looping = loop && !slot.stream ? AL_TRUE : AL_FALSE;
      if (slot.looping != looping) alSourcei(src, AL_LOOPING, slot.looping = looping);
      float g = std::clamp(gain * v.volumeScale, 0.f, 1.f);
      if (slot.gain != g) alSourcef(src, AL_GAIN, slot.gain = g);
      if (slot.pitch != pitch) alSourcef(src, AL_PITCH, slot.pitch = pitch);
      // Our world is left-handed (+z ahead); OpenAL's is right-handed with -z ahead.
      Vec3 at{dir.x, dir.y, -dir.z};
      if (slot.at != at) {
        slot.at = at;
        alSource3f(src, AL_POSITION, at.x, at.y, at.z);
      }
      ALint state = AL_INITIAL;
      alGetSourcei(src, AL_SOURCE_STATE, &state);
      if (hold) {
        if (state == AL_PLAYING) alSourcePause(src);
      } else if (fresh || state == AL_PAUSED || state == AL_INITIAL) {
        alSourcePlay(src);
      } else if (state == AL_STOPPED && slot.stream && !slot.stream->queued.empty()) {
        alSourcePlay(src);  // a stream that ran dry in a long frame goes on
      }
      // A voice that ran out a moment before our clock says it ends is left stopped.
    }
  }

  // Voices that ended, were stopped or whose source went away.
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                              [&](const Slot& s) {
                                if (s.seenFrame == frame_) return false;
                                releaseSlot(s);
                                return true;
                              }),
               slots_.end());

  if (loopback_) {
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(dev(device_), "alcRenderSamplesSOFT"));
    double want = double(engine.time().unscaledDeltaTime) * rate_ + renderDebt_;
    auto frames = size_t(std::max(want, 0.0));
    renderDebt_ = want - double(frames);
    if (render && frames > 0) {
      size_t at = captured_.size();
      captured_.resize(at + frames * 2);
      render(dev(device_), captured_.data() + at, ALCsizei(frames));
    }
  }
}

bool installAudio(Engine& engine) {
  // Linked here so that content can name the audio components.
  (void)AudioSource::staticType();
  (void)AudioListener::staticType();
  float volume = engine.audio().listenerVolume();
  std::string why;
  auto backend = OpenAlAudio::create({}, &why);
  if (!backend) {
    log::notice("audio: " + why + "; playing silently");
    engine.setAudio(std::make_unique<NullAudio>());
    engine.audio().setListenerVolume(volume);
    return false;
  }
  backend->setListenerVolume(volume);
  engine.setAudio(std::move(backend));
  AudioSource::prepareKnownClips(engine);
  return true;
}

}  // namespace sk
