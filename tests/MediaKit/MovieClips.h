#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/Bytes.h"
#include "MediaKit/Movie.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Small test clips made with ffmpeg, each once per test process, in a folder removed at exit.
namespace MovieClips {

// One second of 160×120 test picture at 25 fps with a sine tone. Names:
// "h264-aac.mp4" (with B-frames), "h264-nob-aac.mp4", "hevc-aac.mp4", "h264-pcm.mov", "hevc-pcm.mov" (no B-frames),
// "h264-adpcm.mov" (IMA ADPCM sound, whose QuickTime code "ms\0\x11" is not text, counted in frames),
// "rotated.mp4" (turned 90°), "fragmented.mp4", "faststart.mp4" (index before the media), "h264.mp4" (no sound),
// "h264-slices.mp4" (four slices a picture, no sound), "aac.m4a" (sound only); without sound and with one
// setting changed, as another camera's: "h264-sps3.mp4" (parameter sets numbered 3), "h264-refs16.mp4" (16
// reference frames, so longer frame numbers), "hevc-poc6.mp4" (6-bit picture order counts), "hevc-layers.mp4"
// (B-frames in a temporal sub-layer).
const std::filesystem::path& clip(const std::string& name);

// Two chapters of one two-second recording cut by the segment muxer: GoPro-like "GX010042.MP4" and
// "GX020042.MP4" ("mp4"), or "C0001.MOV" and "C0002.MOV" with PCM sound and a timecode track ("mov").
const std::vector<std::filesystem::path>& chapters(const std::string& kind);

// Two one-second chapters as an action camera's clips come out of `ffmpeg -i clip.mp4 -map 0 -c copy -f mov`:
// "GX010042.MOV" and "GX020042.MOV", each with H.264 video, AAC sound described inside a "wave" box (the
// second chapter's bit rate fields differing), a timecode track, a telemetry track ("gpmd") of 0.4-second
// samples whose last runs past the video, and a data track ("fdsc") whose description box holds no entry.
const std::vector<std::filesystem::path>& actionCamera();

// A fresh folder for one test's outputs.
std::filesystem::path scratch();

// A file as a byte source, and the movie in it.
std::shared_ptr<const ByteKit::ByteSource> open(const std::filesystem::path& file);
MediaKit::Movie read(const std::filesystem::path& file);

} // namespace MovieClips
