#pragma once
// The length of an MP4 movie from its movie header box (moov/mvhd), and a minimal file that has one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// The movie's duration in seconds. False and an error text when the bytes have no readable movie
// header; box sizes are checked against the bytes before anything is read through them.
bool ReadMp4Duration(std::span<const uint8_t> bytes, double& seconds, std::string& error);

// An ftyp box and a moov box holding only a version-0 mvhd of the given duration.
std::vector<uint8_t> MakeMp4Header(uint32_t timescale, uint32_t duration);

}  // namespace Engine
