#pragma once
// The names of the game's sounds (Sound assets under assets/data/audio), in one place so a
// renamed sound is one edit. Played with engine::Audio::Play.
namespace game::sfx {

inline constexpr const char* kLassoSelect = "SfxLassoSelect";
inline constexpr const char* kPathDrawn = "SfxPathDrawn";
inline constexpr const char* kFootstep = "SfxFootstep";
inline constexpr const char* kCopAlert = "SfxCopAlert";
inline constexpr const char* kRobberCaught = "SfxRobberCaught";
inline constexpr const char* kRobberKilled = "SfxLaserKill";
inline constexpr const char* kDoorOpen = "SfxDoorOpen";
inline constexpr const char* kSafeOpen = "SfxSafeOpen";
inline constexpr const char* kLootPickup = "SfxLootPickup";
inline constexpr const char* kKeyPickup = "SfxKeyPickup";
inline constexpr const char* kCoinRain = "SfxCoinRain";
inline constexpr const char* kButton = "SfxButton";
inline constexpr const char* kWin = "SfxWin";
inline constexpr const char* kFail = "SfxFail";
inline constexpr const char* kMusic = "MusicCalm";

}  // namespace game::sfx
