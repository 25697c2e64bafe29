/*
 * Turns a password into a self-contained text and checks a password against such a text. Making
 * and checking both go through Derive, so equal password and salt give equal bytes, and the salt
 * is read back from the text itself. A failing crypto call throws std::runtime_error, while a
 * malformed text just gives false.
 */
#include "PasswordHash.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kv {
namespace {

constexpr int kSaltBytes = 12;
constexpr int kHashBytes = 32;
// The stored text does not record this number: changing it under the same prefix makes every
// existing hash fail to verify.
constexpr int kRounds = 100000;
constexpr QLatin1StringView kPrefix("$k1$");
constexpr qsizetype kSaltChars = 16;  // 12 bytes in base64
// 43 characters carry 258 bits, just enough for the 256 of the hash.
constexpr qsizetype kHashChars = 43;  // 32 bytes in base64 without padding
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray Derive(const QString& password, const QByteArray& salt) {
  const QByteArray secret = password.toUtf8();
  QByteArray out(kHashBytes, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), kRounds,
                        EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

}  // namespace

QString HashPassword(const QString& password) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
    throw std::runtime_error("no random bytes for a password salt");
  return kPrefix + QString::fromLatin1(salt.toBase64(kBase64)) +
         QString::fromLatin1(Derive(password, salt).toBase64(kBase64));
}

bool IsPasswordHash(const QString& stored) {
  if (stored.size() != kPrefix.size() + kSaltChars + kHashChars || !stored.startsWith(kPrefix)) return false;
  // Without the abort option the decoder skips invalid characters instead of reporting them.
  const auto salt = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size(), kSaltChars).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
  const auto hash = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size() + kSaltChars).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
  return salt && hash && salt.decoded.size() == kSaltBytes && hash.decoded.size() == kHashBytes;
}

bool VerifyPasswordHash(const QString& password, const QString& stored) {
  // Must come first: it guarantees that hash decodes to kHashBytes, the length CRYPTO_memcmp reads
  // without checking.
  if (!IsPasswordHash(stored)) return false;
  const QByteArray salt = QByteArray::fromBase64(stored.mid(kPrefix.size(), kSaltChars).toLatin1());
  const QByteArray hash = QByteArray::fromBase64(stored.mid(kPrefix.size() + kSaltChars).toLatin1());
  const QByteArray derived = Derive(password, salt);
  return CRYPTO_memcmp(derived.constData(), hash.constData(), kHashBytes) == 0;
}

}  // namespace kv
