#pragma once

#include "core/result.h"
#include "security/hashing.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::backup {

// Every way a backup file fails to restore reads the same to the user: a
// wrong passphrase cannot be told from altered bytes.
inline constexpr std::string_view kInvalidBackup = "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";
inline constexpr std::string_view kShortBackupPassphrase =
    "La phrase de sauvegarde doit contenir au moins 6 caractères.";
inline constexpr std::size_t kMinPassphraseCharacters = 6;
// A file asking for more iterations is refused rather than keeping the host
// busy for minutes.
inline constexpr int kMaxBackupIterations = 10'000'000;

// The backup file: the key derivation's salt and count, the GCM IV, and the
// ciphertext of the payload followed by its tag.
struct BackupEnvelope {
  int iterations = security::kPbkdf2Iterations;
  std::vector<std::uint8_t> sel;
  std::vector<std::uint8_t> iv;
  std::vector<std::uint8_t> donnees;
};

// Encrypts the payload's compact JSON text with a fresh salt and IV. Refused
// when the passphrase has fewer than 6 characters.
Result<BackupEnvelope> encryptBackup(std::string_view payloadText, std::string_view passphrase,
                                     int iterations = security::kPbkdf2Iterations);

// The payload object; kInvalidBackup when the tag does not verify or the
// plaintext is not a JSON object of bounded depth.
Result<nlohmann::json> decryptBackup(const BackupEnvelope& envelope, std::string_view passphrase);

// parseEnvelope of a file. The layout envelopeText writes is decoded as it is
// read, without holding the file's text; any other is read whole and parsed.
// kInvalidBackup when the file cannot be read or is larger than
// kMaxBackupFileBytes.
inline constexpr std::uintmax_t kMaxBackupFileBytes = std::uintmax_t{4} << 30;
Result<BackupEnvelope> readEnvelopeFile(const std::filesystem::path& file);

// decryptBackup without a copy and without parsing: the payload's text, in
// the place of the envelope's donnees (wiped when the tag does not verify).
Result<std::string_view> openBackup(BackupEnvelope& envelope, std::string_view passphrase);

// The file text: version, algorithme, kdf, iterations, sel, iv, donnees in
// this order, two-space indentation, each byte a decimal number on its line.
std::string envelopeText(const BackupEnvelope& envelope);

// Reads sel, iv, donnees and iterations (600 000 when missing or 0) from a
// file text without building a JSON value per byte; version, algorithme,
// kdf and unknown members are skipped. kInvalidBackup for anything else.
// The layout envelopeText writes is decoded line by line; any other is left
// to parseEnvelopeWithParser.
Result<BackupEnvelope> parseEnvelope(std::string_view text);

// parseEnvelope through the general JSON parser alone, which decides on every
// layout: the line decoding must read what it reads, and both are offered so
// that they can be compared.
Result<BackupEnvelope> parseEnvelopeWithParser(std::string_view text);

}  // namespace lexora::backup
