// The signature of a checksum list, checked by gpgv: a list beside the file or pasted, signed by
// a key in the user's keyring, by a key in no keyring, or changed since it was signed. The keys
// are made here with gpg, in GnuPG homes of the test's own, and GNUPGHOME points the window's
// keyring lookup at one of them.

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "WindowFixture.h"
#include "support/Support.h"
#include "window/widgets/MemoEdit.h"

namespace {

const char kSigner[] = "Zelvar Test <test@zelvar.test>";

std::string Sha256(const std::string& bytes) {
  return OpenSslDigestHex("SHA256", bytes);
}

// Gpg runs gpg on the GnuPG home home, without questions.
RunResult Gpg(const std::string& home, std::vector<std::string> args) {
  std::vector<std::string> all = {"--homedir",       home,       "--batch",      "--yes",
                                  "--pinentry-mode", "loopback", "--passphrase", ""};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/gpg", all);
}

// A GnuPG home with one signing key of its own, whose agent ends with it.
class Home {
 public:
  explicit Home(const char* user) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    made_ = Gpg(path(), {"--quick-gen-key", user, "ed25519", "sign", "0"});
    // The long id of the key, as gpg lists it: the fifth field of its "pub" line.
    const std::string listing = Gpg(path(), {"--with-colons", "--list-keys"}).out;
    const std::size_t pub = listing.find("pub:");
    if (pub != std::string::npos) {
      std::size_t field = pub;
      for (int i = 0; i < 4; ++i) field = listing.find(':', field) + 1;
      id_ = listing.substr(field, listing.find(':', field) - field);
    }
  }
  ~Home() { RunProgram("/usr/bin/gpgconf", {"--homedir", path(), "--kill", "gpg-agent"}); }
  const std::string& path() const { return dir_.path(); }
  const std::string& id() const { return id_; }
  const RunResult& made() const { return made_; }

  // Sign signs file with args (--clearsign, --detach-sign, --armor ...) into out.
  void Sign(const std::vector<std::string>& how, const std::string& file,
            const std::string& out) const {
    std::vector<std::string> args = how;
    args.insert(args.end(), {"--output", out, file});
    const auto run = Gpg(path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
  }

 private:
  TempDir dir_;
  RunResult made_;
  std::string id_;
};

class SignatureWindow : public ScriptedWindow {
 protected:
  void SetUp() override {
    ScriptedWindow::SetUp();
    ASSERT_EQ(known.made().status, 0) << known.made().err;
    ASSERT_EQ(unknown.made().status, 0) << unknown.made().err;
    ASSERT_FALSE(known.id().empty());
    const char* before = std::getenv("GNUPGHOME");
    if (before != nullptr) home = before;
    ::setenv("GNUPGHOME", known.path().c_str(), 1);
  }
  void TearDown() override {
    if (home) {
      ::setenv("GNUPGHOME", home->c_str(), 1);
    } else {
      ::unsetenv("GNUPGHOME");
    }
    ScriptedWindow::TearDown();
  }

  std::string Calc(const TempDir& dir, const std::string& text) {
    Memo("sourceText")->setBytes(text);
    SetFile(true, dir.Path("dl.iso"));
    Click("calc");
    return Memo("resultText")->toolTip().toStdString();
  }

  Home known{kSigner};
  Home unknown{"Somebody Else <else@zelvar.test>"};
  std::optional<std::string> home;
};

TEST_F(SignatureWindow, AListsSignatureIsCheckedByGpgvAndToldWithTheVerdict) {
  const std::string list = std::string(64, '0') + "  a.iso\n" + Sha256("abc") + "  dl.iso\n";
  const std::string signer = std::string(" \u00b7 signed by ") + kSigner;
  const std::string matches = "\u2713 SHA-256 matches SHA256SUMS line 2 (beside the file)";
  TempDir sources;
  const std::string plain = sources.Write("SHA256SUMS", list);
  struct Case {
    const char* what;
    const Home& by;
    std::vector<std::string> how;
    const char* signature;  // the name beside the list; empty: the list is clearsigned
    std::string said;
  } cases[] = {
      {.what = "a detached signature by a key in the keyring",
       .by = known,
       .how = {"--detach-sign"},
       .signature = "SHA256SUMS.gpg",
       .said = matches + signer},
      {.what = "an armored one in .asc",
       .by = known,
       .how = {"--detach-sign", "--armor"},
       .signature = "SHA256SUMS.asc",
       .said = matches + signer},
      {.what = "a clearsigned list, its digest on line 5",
       .by = known,
       .how = {"--clearsign"},
       .signature = "",
       .said = "\u2713 SHA-256 matches SHA256SUMS line 5 (beside the file)" + signer},
      {.what = "a signature by a key in no keyring",
       .by = unknown,
       .how = {"--detach-sign"},
       .signature = "SHA256SUMS.sign",
       .said = matches + " \u00b7 signed, by a key not in your keyrings (ID " + unknown.id() + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("dl.iso", "abc");
    if (c.signature[0] == '\0') {
      c.by.Sign(c.how, plain, dir.Path("SHA256SUMS"));
    } else {
      dir.Write("SHA256SUMS", list);
      c.by.Sign(c.how, plain, dir.Path(c.signature));
    }
    EXPECT_EQ(Calc(dir, ""), c.said);
  }
}

TEST_F(SignatureWindow, AListChangedSinceItWasSignedFailsWhateverItsDigestsSay) {
  TempDir dir;
  dir.Write("dl.iso", "abc");
  const std::string signedList = dir.Write("signed", Sha256("abc") + "  dl.iso\n");
  known.Sign({"--detach-sign"}, signedList, dir.Path("SHA256SUMS.sig"));
  // The line for dl.iso still holds, but another was added: the list is not what was signed.
  dir.Write("SHA256SUMS", Sha256("abc") + "  dl.iso\n" + std::string(64, '0') + "  evil.iso\n");
  EXPECT_EQ(Calc(dir, ""),
            "\u2717 SHA256SUMS's signature does not verify \u00b7 \u2713 SHA-256 matches "
            "SHA256SUMS line 1 (beside the file)");
  // gpgv says the same of the same files.
  const auto run =
      RunProgram("/usr/bin/gpgv", {"--status-fd", "1", "--keyring", known.path() + "/pubring.kbx",
                                   "--", dir.Path("SHA256SUMS.sig"), dir.Path("SHA256SUMS")});
  EXPECT_NE(run.out.find("[GNUPG:] BADSIG "), std::string::npos) << run.out;
  // A file named as a signature that is none is not taken for one.
  dir.Write("SHA256SUMS.sig", "not a signature\n");
  EXPECT_EQ(Calc(dir, ""),
            "\u2713 SHA-256 matches SHA256SUMS line 1 (beside the file) \u00b7 SHA256SUMS's "
            "signature could not be checked");
}

TEST_F(SignatureWindow, APastedClearsignedListVouchesOnlyForWhatWasSigned) {
  TempDir dir;
  dir.Write("dl.iso", "abc");
  const std::string body = dir.Write("body", Sha256("abd") + "  dl.iso\n");
  known.Sign({"--clearsign"}, body, dir.Path("body.asc"));
  const std::string armored = ReadFile(dir.Path("body.asc"));
  const std::string signer = std::string(" \u00b7 signed by ") + kSigner;
  EXPECT_EQ(Calc(dir, armored), "\u2717 SHA-256 differs from line 4 (dl.iso)" + signer);
  // A line after the signature that names the file with its right digest was never signed.
  EXPECT_EQ(Calc(dir, armored + Sha256("abc") + "  dl.iso\n"),
            "\u2717 SHA-256 differs from line 4 (dl.iso)" + signer);
  // Changed inside the armor, the pasted list fails.
  std::string changed = armored;
  changed.replace(changed.find(Sha256("abd")), 64, Sha256("abc"));
  EXPECT_EQ(Calc(dir, changed),
            "\u2717 the source text's signature does not verify \u00b7 \u2713 SHA-256 matches line "
            "4 (dl.iso)");
}

}  // namespace
