// Host audio out through SDL2: each stream opens an SDL audio device in the stream's own
// format (8-bit unsigned or 16-bit signed PCM, mono or stereo, any rate) and queues the bytes
// as the card plays them, so the host plays them at the card's pace.
#pragma once

#include "platform/hw/endpoint.h"

#include <cstdint>
#include <memory>
#include <string>

namespace px::frontend {

struct SdlLibrary;

// What keeps the host from playing sound: empty when a playback device of SDL's audio driver
// opens, else SDL's reason (SDL missing among them). (No capture device is opened before a recording begins.)
std::string hostPlaybackRefusal();

class SdlAudioSink : public hw::AudioSink {
 public:
  // Loads SDL and starts its audio; throws hw::EndpointError when the host has no audio.
  SdlAudioSink();
  ~SdlAudioSink() override;
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  // A stream whose device does not open is silent (said once on stderr), so a program
  // playing never fails because of the host.
  void begin(const hw::AudioFormat& format) override;
  void write(std::span<const std::uint8_t> bytes) override;
  void end() override {}

  // Bytes queued and not yet played by the host.
  std::uint32_t queuedBytes() const;

 private:
  void close();

  std::shared_ptr<const SdlLibrary> sdl_;
  std::uint32_t device_ = 0;
  hw::AudioFormat format_;
  bool told_ = false;
};

// Host audio in through SDL2: each stream opens an SDL capture device in the stream's
// format; the card reads what the host has captured so far, and silence where it has not
// caught up yet.
class SdlCaptureSource : public hw::AudioSource {
 public:
  // Loads SDL and starts its audio; throws hw::EndpointError when the host has no audio.
  SdlCaptureSource();
  ~SdlCaptureSource() override;
  SdlCaptureSource(const SdlCaptureSource&) = delete;
  SdlCaptureSource& operator=(const SdlCaptureSource&) = delete;

  // A stream whose device does not open reads silence (said once on stderr).
  void begin(const hw::AudioFormat& format) override;
  void read(std::span<std::uint8_t> out) override;

  // Bytes captured by the host and not yet read.
  std::uint32_t capturedBytes() const;
  // A capture device is open (the last stream's began on one).
  bool capturing() const { return device_ != 0; }

 private:
  void close();

  std::shared_ptr<const SdlLibrary> sdl_;
  std::uint32_t device_ = 0;
  hw::AudioFormat format_;
  bool told_ = false;
};

}  // namespace px::frontend
