/*
 * Hashes the bytes with OpenSSL's SHA-256 and spells the 32-byte digest as 64 lowercase hex
 * characters, high nibble first.
 */
#include "hash.h"

#include <openssl/sha.h>

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}
