#include "platform/frontend/sdl_audio.h"

#include "platform/frontend/alsa_quiet.h"
#include "platform/frontend/sdl_library.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace px::frontend {

namespace {

SDL_AudioSpec specFor(const hw::AudioFormat& format) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate_hz);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 1024;
  return want;
}

// Opens a device of SDL's audio in the format (capture or playback); 0 when it does not open.
std::uint32_t openDevice(const SdlLibrary& sdl, const hw::AudioFormat& format, bool capture) {
  const SDL_AudioSpec want = specFor(format);
  SDL_AudioSpec have{};
  // No format changes allowed: SDL converts to exactly what the card plays or records.
  return sdl.OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
}

// A stream the host does not take is silent; the person running hears of it once, with the
// option that gets that sound all the same.
void tellSilentStream(const SdlLibrary& sdl, bool& told, const char* what, const char* instead) {
  if (!told) std::cerr << "pxrun: " << what << ": " << sdl.GetError() << "; " << instead << '\n';
  told = true;
}

// SDL with its audio started; throws hw::EndpointError when either fails.
std::shared_ptr<const SdlLibrary> startAudio() {
  std::string why;
  std::shared_ptr<const SdlLibrary> sdl = sdlLibrary(why);
  if (!sdl) throw hw::EndpointError("host audio: " + why);
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) throw hw::EndpointError(std::string("host audio: ") + sdl->GetError());
  return sdl;
}

}  // namespace

std::string hostPlaybackRefusal() {
  std::string why;
  const std::shared_ptr<const SdlLibrary> library = sdlLibrary(why);
  if (!library) return why;
  const SdlLibrary& sdl = *library;
  // The reason SDL gives is said once by the session; ALSA's own lines would only bury it.
  const QuietAlsa quiet;
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return sdl.GetError();
  const std::uint32_t device = openDevice(sdl, hw::AudioFormat{22050, 2, 16}, false);
  if (device == 0) why = sdl.GetError();
  else sdl.CloseAudioDevice(device);
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  return why;
}

SdlAudioSink::SdlAudioSink() : sdl_(startAudio()) {}

SdlAudioSink::~SdlAudioSink() {
  close();
  sdl_->QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::close() {
  if (device_ != 0) sdl_->CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudioSink::begin(const hw::AudioFormat& format) {
  if (device_ != 0 && format == format_) return;
  close();
  format_ = format;
  device_ = openDevice(*sdl_, format, false);
  if (device_ == 0) return tellSilentStream(*sdl_, told_, "host audio", "it plays silently (--wave-out and --cd-out capture it)");
  sdl_->PauseAudioDevice(device_, 0);
}

void SdlAudioSink::write(std::span<const std::uint8_t> bytes) {
  if (device_ == 0 || bytes.empty()) return;
  sdl_->QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size()));
}

std::uint32_t SdlAudioSink::queuedBytes() const { return device_ ? sdl_->GetQueuedAudioSize(device_) : 0; }

SdlCaptureSource::SdlCaptureSource() : sdl_(startAudio()) {}

SdlCaptureSource::~SdlCaptureSource() {
  close();
  sdl_->QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlCaptureSource::close() {
  if (device_ != 0) sdl_->CloseAudioDevice(device_);
  device_ = 0;
}

void SdlCaptureSource::begin(const hw::AudioFormat& format) {
  if (device_ != 0 && format == format_) return;
  close();
  format_ = format;
  device_ = openDevice(*sdl_, format, true);
  if (device_ == 0) return tellSilentStream(*sdl_, told_, "host capture", "recordings are silent (--wave-in gives them sound)");
  sdl_->PauseAudioDevice(device_, 0);
}

void SdlCaptureSource::read(std::span<std::uint8_t> out) {
  std::size_t got = 0;
  if (device_ != 0) got = sdl_->DequeueAudio(device_, out.data(), static_cast<Uint32>(out.size()));
  // What the host has not captured yet is silence in the stream's format.
  const std::uint8_t silence = format_.bits == 8 ? 0x80 : 0x00;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), silence);
}

std::uint32_t SdlCaptureSource::capturedBytes() const { return device_ ? sdl_->GetQueuedAudioSize(device_) : 0; }

}  // namespace px::frontend
