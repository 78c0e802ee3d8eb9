#include "platform/frontend/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace px::frontend {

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
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate_hz);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) throw hw::EndpointError(std::string("host audio: ") + SDL_GetError());
  format_ = format;
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioSink::write(std::span<const std::uint8_t> bytes) {
  if (device_ == 0 || bytes.empty()) return;
  SDL_QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size()));
}

std::uint32_t SdlAudioSink::queuedBytes() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

namespace {

SDL_AudioSpec specFor(const hw::AudioFormat& format) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rate_hz);
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 1024;
  return want;
}

}  // namespace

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
  const SDL_AudioSpec want = specFor(format);
  SDL_AudioSpec have{};
  // No format changes allowed: SDL converts to exactly what the card records.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) throw hw::EndpointError(std::string("host capture: ") + SDL_GetError());
  format_ = format;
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
