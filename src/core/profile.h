#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

// What makes this installation the law-office edition; constant data.
struct AppProfile {
  std::string_view nom;
  std::string_view finalite;
  std::string_view identifiantPaquet;
  std::string_view version;
  std::string_view codeCourt;
  // Ed25519 public keys (32 bytes, base64url without padding) that verify
  // update manifests.
  std::vector<std::string_view> clesPubliquesBase64Url;
};

const AppProfile& appProfile();

// The package identifier without its "com.talmor." prefix, as updates name it.
std::string updateSlug();

// Name of the local record store.
std::string storeName();

// Folder that receives the files the application saves; never empty.
std::string applicationFolderName();

// The maker's identity, shown on certificates and on the help and about screens.
inline constexpr std::string_view makerBrand = "TALMOR";
inline constexpr std::string_view makerSlogan = "La rigueur du métier, la simplicité de l'outil.";
inline constexpr std::string_view managerTitle = "Le Manager";
inline constexpr std::string_view managerName = "Aurélien Mabiala";
inline constexpr std::string_view makerWebsite = "https://www.talmor.com";

}  // namespace lexora::core
