// CNG digests: one algorithm provider and one hash object per digest, fed in pieces.
#include "dialogs/cng_digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace orvel {

namespace {

// Computes MD5, SHA-1 or SHA-256 through CNG behind the Digest interface. MakeCngDigest hands out
// an object only once Open has succeeded, so Update and Finish can rely on a live hash handle and
// a known length. Finish ends the hash object, so it comes once, after the last Update.
class CngDigest final : public Digest {
 public:
  ~CngDigest() override {
    // The hash goes before its provider; the null checks cover an Open that stopped half way.
    if (hash_) BCryptDestroyHash(hash_);
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  bool Open(LPCWSTR name) {
    ULONG got = 0;
    return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm_, name, nullptr, 0)) &&
           BCRYPT_SUCCESS(BCryptGetProperty(algorithm_, BCRYPT_HASH_LENGTH,
                                            reinterpret_cast<PUCHAR>(&length_), sizeof length_,
                                            &got, 0)) &&
           length_ > 0 &&
           BCRYPT_SUCCESS(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0));
  }
  bool Update(const uint8_t* data, size_t n) override {
    // BCryptHashData takes a 32-bit length.
    constexpr size_t kMaxPiece = size_t{1} << 30;
    // 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB; zero bytes succeed without a call.
    while (n > 0) {
      const size_t piece = std::min(n, kMaxPiece);
      if (!BCRYPT_SUCCESS(BCryptHashData(hash_, const_cast<PUCHAR>(data),
                                         static_cast<ULONG>(piece), 0)))
        return false;
      data += piece;
      n -= piece;
    }
    return true;
  }
  std::vector<uint8_t> Finish() override {
    std::vector<uint8_t> digest(length_);
    // An empty vector tells the caller of failure, since length_ is above 0 after Open.
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest.data(), length_, 0))) digest.clear();
    return digest;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  ULONG length_ = 0;
};

}  // namespace

std::unique_ptr<Digest> MakeCngDigest(DigestKind kind) {
  LPCWSTR name = kind == DigestKind::kMd5    ? BCRYPT_MD5_ALGORITHM
                 : kind == DigestKind::kSha1 ? BCRYPT_SHA1_ALGORITHM
                                             : BCRYPT_SHA256_ALGORITHM;
  auto digest = std::make_unique<CngDigest>();
  if (!digest->Open(name)) return nullptr;
  return digest;
}

}  // namespace orvel
