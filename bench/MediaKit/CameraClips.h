#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

// Large camera-like clips for the movie benchmarks, made with ffmpeg.
namespace CameraClips {

// A 1080p H.264 clip with AAC sound at about 150 Mbit/s, `seconds` long (52 seconds make about 1 GB).
void make(const std::filesystem::path& file, int seconds);

// Seconds taken by one run of `work`, after the disk has been given every dirty page of earlier runs.
double timed(const std::function<void()>& work);

// Reads the whole file once so that it is in the page cache.
void warm(const std::filesystem::path& file);

// The largest resident size this process has had, in MiB.
double peakResidentMiB();

// The middle value.
double median(std::vector<double> values);

} // namespace CameraClips
