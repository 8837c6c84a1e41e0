// The message digests of the Checksums dialog (MD5, SHA-1, SHA-256) from the platform's
// cryptography API (CNG, bcrypt), behind the core's Digest interface.
#pragma once

#include <memory>

#include "core/analysis/checksums.h"

namespace orvel {

// A fresh digest of the kind; nullptr when the platform cannot make one.
std::unique_ptr<Digest> MakeCngDigest(DigestKind kind);

}  // namespace orvel
