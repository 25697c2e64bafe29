#pragma once

// Salted password hashes for the project's user password.
//
// Form: "$k1$", then the 12-byte salt and the 32-byte PBKDF2-HMAC-SHA256
// hash (100000 rounds) of the UTF-8 password, each in base64 without
// padding: 63 characters, which fits the 64-character password column.

#include <QString>

namespace kv {

QString HashPassword(const QString& password);

// True when stored has the form above (anything else is a legacy text).
bool IsPasswordHash(const QString& stored);

// True when password hashes to stored. Compares in constant time.
bool VerifyPasswordHash(const QString& password, const QString& stored);

}  // namespace kv
