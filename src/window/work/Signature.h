#pragma once

// Whether a checksum list is signed by its publisher: a clearsigned list, or one with a detached
// signature beside it, checked by gpgv against the user's GnuPG keyrings and the distributions'
// keyrings in /usr/share/keyrings. No key is ever fetched, and a list is never called signed
// because a signature file exists: only gpgv's word counts. Runs on the worker.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::window {

// Signature is what gpgv said of a list's signature.
struct Signature {
  enum class State {
    None,       // not signed, or not checked
    Good,       // signed by signer, a key in the keyrings
    Unknown,    // signed by the key keyId, which is in no keyring here
    Bad,        // the signature does not verify: the list is not what was signed
    Unchecked,  // gpgv could not tell (it is missing, or the signature is not one it reads)
  };
  State state = State::None;
  std::string signer;  // the signer's user id, for Good
  std::string keyId;   // the signing key's id, for Unknown
};

// ClearsignedBody is text, when it holds one clearsigned message, with every line before the
// message's first line and after its signature's last made empty, so that only what was signed
// is read while the lines keep their numbers; nullopt when text holds no such message, or more.
std::optional<std::string> ClearsignedBody(std::string_view text);

// ReadGpgvStatus is what the status lines gpgv wrote (--status-fd) say: a BADSIG anywhere makes
// it Bad; else a GOODSIG, Good, with its user id; else an ERRSIG or NO_PUBKEY for a missing key,
// Unknown; else Unchecked.
Signature ReadGpgvStatus(std::string_view status);

// Keyrings is the keyrings a signature is checked against, those that are regular files: the
// user's (pubring.kbx, pubring.gpg, trustedkeys.kbx and trustedkeys.gpg in $GNUPGHOME, or else
// ~/.gnupg), then every *.gpg and *.kbx in /usr/share/keyrings.
std::vector<std::string> Keyrings();

// CheckSignature has gpgv check the signature of data: a clearsigned message, or, given
// detached, the signature of data that detached is. Both are handed to gpgv as descriptors of
// their own, never as names from outside, and /usr/bin/gpgv is run with an argument vector, no
// shell.
Signature CheckSignature(const std::string& data, const std::string* detached);

}  // namespace zelvar::window
