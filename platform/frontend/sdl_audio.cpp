#include "platform/frontend/sdl_audio.h"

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
std::uint32_t openDevice(const hw::AudioFormat& format, bool capture) {
  const SDL_AudioSpec want = specFor(format);
  SDL_AudioSpec have{};
  // No format changes allowed: SDL converts to exactly what the card plays or records.
  return SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
}

// A stream the host does not take is silent; the person running hears of it once, with the
// option that gets that sound all the same.
void tellSilentStream(bool& told, const char* what, const char* instead) {
  if (!told) std::cerr << "pxrun: " << what << ": " << SDL_GetError() << "; " << instead << '\n';
  told = true;
}

}  // namespace

std::string hostPlaybackRefusal() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  std::string why;
  const std::uint32_t device = openDevice(hw::AudioFormat{22050, 2, 16}, false);
  if (device == 0) why = SDL_GetError();
  else SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return why;
}

SdlAudioSink::SdlAudioSink() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw hw::EndpointError(std::string("host audio: ") + SDL_GetError());
}

SdlAudioSink::~SdlAudioSink() {
  close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudioSink::begin(const hw::AudioFormat& format) {
  if (device_ != 0 && format == format_) return;
  close();
  format_ = format;
  device_ = openDevice(format, false);
  if (device_ == 0) return tellSilentStream(told_, "host audio", "it plays silently (--wave-out and --cd-out capture it)");
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioSink::write(std::span<const std::uint8_t> bytes) {
  if (device_ == 0 || bytes.empty()) return;
  SDL_QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size()));
}

std::uint32_t SdlAudioSink::queuedBytes() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

SdlCaptureSource::SdlCaptureSource() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw hw::EndpointError(std::string("host audio: ") + SDL_GetError());
}

SdlCaptureSource::~SdlCaptureSource() {
  close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlCaptureSource::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlCaptureSource::begin(const hw::AudioFormat& format) {
  if (device_ != 0 && format == format_) return;
  close();
  format_ = format;
  device_ = openDevice(format, true);
  if (device_ == 0) return tellSilentStream(told_, "host capture", "recordings are silent (--wave-in gives them sound)");
  SDL_PauseAudioDevice(device_, 0);
}

void SdlCaptureSource::read(std::span<std::uint8_t> out) {
  std::size_t got = 0;
  if (device_ != 0) got = SDL_DequeueAudio(device_, out.data(), static_cast<Uint32>(out.size()));
  // What the host has not captured yet is silence in the stream's format.
  const std::uint8_t silence = format_.bits == 8 ? 0x80 : 0x00;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), silence);
}

std::uint32_t SdlCaptureSource::capturedBytes() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

}  // namespace px::frontend
