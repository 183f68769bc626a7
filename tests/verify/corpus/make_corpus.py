#!/usr/bin/env python3
"""make_corpus.py OUT: writes the corpus of digest texts that CorpusTest judges.

A release folder (OUT/rel) holds the files the texts are about: dl.iso, the download, and
dl-1.0.iso, the release before it, with other files beside them. The real tools write their lists
of that folder, and the layouts that publishers, package managers and release pages use are
written around its digests. Each text is judged three ways, as a careful person judges it:
  new      the user's file is the release the text is about: a match;
  changed  the user's file has one byte changed: a mismatch;
  old      the user's file is the older release (dl-1.0.iso's bytes under the download's name),
           for texts that list that release too: a mismatch, although another record matches.
OUT/corpus.tsv has one row per judgement (see Row); the texts are OUT/texts/*.txt and the user's
file of each variant is OUT/var/<variant>. Only the standard library is used; a tool that is
missing stops the run with a message naming it.
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

OUT = None
REL = None
SUBJECT = "dl.iso"
OLDNAME = "dl-1.0.iso"
SPACED = "my dl.iso"  # the download again, under a name with a space


def stream(seed, n):
    """stream is n bytes of a fixed generator seeded with seed: the same on every run."""
    data = b""
    block = seed.encode()
    while len(data) < n:
        block = hashlib.sha256(block).digest()
        data += block
    return data[:n]


NEW = stream("dl 1.1", 6151)
OLD = stream("dl 1.0", 5003)
CHANGED = NEW[:1000] + bytes([NEW[1000] ^ 0x20]) + NEW[1001:]
NOTES = b"dl 1.1: faster, and the manual is new.\n"
SOURCE = stream("dl 1.1 source", 2222)

# The release folder: every file a list is made of, under the name it is listed by.
RELEASE = {SUBJECT: NEW, OLDNAME: OLD, "notes.txt": NOTES, SPACED: NEW, "dl-1.1.tar.gz": NEW,
           "dl-1.0.tar.gz": OLD, "dl-1.1-src.zip": SOURCE, "pub/dl.iso": NEW, "pub/dl-1.0.iso": OLD,
           "dl\\x.iso": NEW, "dl\nx.iso": NEW}
LIST = [OLDNAME, SUBJECT, "notes.txt"]
SPACED_LIST = [OLDNAME, SPACED, "notes.txt"]
TOOLS = ["rhash", "hashdeep", "md5deep", "sha256deep", "sha1deep", "tigerdeep",
         "7z", "b3sum", "xxhsum", "shasum", "busybox", "cksum", "md5sum", "sha1sum", "sha224sum",
         "sha256sum", "sha384sum", "sha512sum", "b2sum", "openssl", "gpg", "signify-openbsd",
         "nix-hash", "git"]


# --- Digests of the release's files, for the layouts written by hand ------------------------

def _keccak_f(lanes):
    """_keccak_f is the Keccak-f[1600] permutation of 5x5 64-bit lanes."""
    mask = (1 << 64) - 1
    rol = lambda v, n: ((v << (n % 64)) | (v >> (64 - n % 64))) & mask
    r = 1
    for _ in range(24):
        c = [lanes[x][0] ^ lanes[x][1] ^ lanes[x][2] ^ lanes[x][3] ^ lanes[x][4] for x in range(5)]
        d = [c[(x + 4) % 5] ^ rol(c[(x + 1) % 5], 1) for x in range(5)]
        lanes = [[lanes[x][y] ^ d[x] for y in range(5)] for x in range(5)]
        x, y = 1, 0
        current = lanes[x][y]
        for t in range(24):
            x, y = y, (2 * x + 3 * y) % 5
            current, lanes[x][y] = lanes[x][y], rol(current, (t + 1) * (t + 2) // 2)
        for y in range(5):
            row = [lanes[x][y] for x in range(5)]
            for x in range(5):
                lanes[x][y] = row[x] ^ ((~row[(x + 1) % 5]) & row[(x + 2) % 5])
        for j in range(7):
            r = ((r << 1) ^ ((r >> 7) * 0x71)) % 256
            if r & 2:
                lanes[0][0] ^= 1 << ((1 << j) - 1)
    return lanes


def keccak(data, bits, pad):
    """keccak is the sponge of rate 1600 - 2 * bits with the padding byte pad (0x01: Keccak, as
    Ethereum uses it; 0x06: SHA-3), bits long."""
    rate = 200 - bits // 4
    msg = bytearray(data) + bytes([pad])
    msg += bytes((-len(msg)) % rate)
    msg[-1] |= 0x80
    lanes = [[0] * 5 for _ in range(5)]
    for at in range(0, len(msg), rate):
        for i in range(rate // 8):
            lanes[i % 5][i // 5] ^= int.from_bytes(msg[at + 8 * i:at + 8 * i + 8], "little")
        lanes = _keccak_f(lanes)
    out = b"".join(lanes[i % 5][i // 5].to_bytes(8, "little") for i in range(25))
    return out[:bits // 8].hex()


RHASH_NAMES = {"MD4": "md4", "ED2K": "ed2k", "RIPEMD-160": "ripemd160", "Whirlpool": "whirlpool",
               "GOST94": "gost94", "GOST12-256": "gost12-256", "Tiger": "tiger", "TTH": "tth",
               "CRC32C": "crc32c"}


def digest(algorithm, data):
    """digest is the digest of data by algorithm (named as a sentence names it), as lower-case
    hexadecimal digits (TTH: Base32, as it is written)."""
    simple = {"MD5": "md5", "SHA-1": "sha1", "SHA-224": "sha224", "SHA-256": "sha256",
              "SHA-384": "sha384", "SHA-512": "sha512", "SHA3-224": "sha3_224",
              "SHA3-256": "sha3_256", "SHA3-384": "sha3_384", "SHA3-512": "sha3_512",
              "BLAKE2b-512": "blake2b", "BLAKE2s-256": "blake2s"}
    if algorithm in simple:
        return hashlib.new(simple[algorithm], data).hexdigest()
    if algorithm == "BLAKE2b-256":
        return hashlib.blake2b(data, digest_size=32).hexdigest()
    if algorithm == "SHAKE256":
        return hashlib.shake_256(data).hexdigest(32)
    if algorithm == "CRC32":
        return "%08x" % zlib.crc32(data)
    if algorithm == "Keccak-256":
        return keccak(data, 256, 0x01)
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        if algorithm == "BLAKE3":
            return run(["b3sum", "--no-names", f.name]).decode().split()[0]
        if algorithm.startswith("XXH"):
            kind = {"XXH32": "0", "XXH64": "1", "XXH128": "2", "XXH3": "3"}[algorithm]
            words = run(["xxhsum", "-H" + kind, f.name]).decode().split()
            return words[-1] if kind == "3" else words[0]  # XXH3 is always tagged
        if algorithm in ("SM3", "SHA-512/256"):
            name = {"SM3": "sm3", "SHA-512/256": "sha512-256"}[algorithm]
            return run(["openssl", "dgst", "-" + name, "-r", f.name]).decode().split()[0]
        return run(["rhash", "--" + RHASH_NAMES[algorithm], "--simple", f.name]).decode().split()[0]


_cache = {}


def hx(algorithm, which=SUBJECT):
    """hx is the digest by algorithm of the release's file which (dl.iso by default)."""
    key = (algorithm, which)
    if key not in _cache:
        _cache[key] = digest(algorithm, RELEASE[which])
    return _cache[key]


# --- Running the tools ------------------------------------------------------------------------

def run(argv, cwd=None, env=None, stdin=None):
    """run is the standard output of argv, run in cwd; a failure stops the corpus."""
    try:
        done = subprocess.run(argv, cwd=cwd, env=env, input=stdin, capture_output=True,
                              check=False)
    except FileNotFoundError:
        sys.exit("make_corpus: %s is not installed (scripts/setup.sh installs it)" % argv[0])
    if done.returncode != 0:
        sys.exit("make_corpus: %s failed: %s" % (" ".join(argv), done.stderr.decode(errors="replace")))
    return done.stdout


def tool(argv, files=None):
    """tool is what argv writes of the release's files (LIST unless files are given)."""
    return run(argv + (LIST if files is None else files), cwd=REL, env=ENV)


# --- The table of cases -------------------------------------------------------------------------

CASES = []


class Case:
    """Case is one text and what a careful person says of it.

    expect: the kinds the verdict may be for the release's own file, joined by "|": match,
      unchecked (only algorithms not checked, or ids set aside), nodigest; "match|unchecked"
      where an algorithm may or may not be computed, but a verdict by another must not be given.
      For the changed and old files, match becomes mismatch.
    lines: the 1-based lines, any of which the verdict may rest on; None: not told.
    tied: the name the verdict is tied to, as the text writes it; "" for none; None: not told.
    algorithm: the algorithm the verdict names; checked only on the match, unless said.
    said: the sentences are today's certain ones: "✓ ALG matches line L (NAME)" and "✗ ALG
      differs from line L (NAME)".
    check: the tool's own check, run in a copy of the release folder with the user's file in
      place ("{}" is the text's file, or the file of checks: the part of the text the tool
      reads); it must pass exactly where a match is expected.
    old: the text also gives the older release's record, so that the old file is judged too.
    chosen: the name of the user's file, when it is not the name the text lists it under.
    overrides: for a variant, the expect, lines and tied that differ from the rule above.
    """

    def __init__(self, name, text, lines, *, expect="match", tied=SUBJECT, algorithm="",
                 said=False, check=None, old=None, chosen=None, subject=SUBJECT, variants=None,
                 sums=None, checks=None, overrides=None):
        if isinstance(text, str):
            text = text.encode()
        self.name, self.text, self.lines, self.expect = name, text, lines, expect
        self.tied, self.algorithm, self.said, self.check = tied, algorithm, said, check
        self.old = OLDNAME.encode() in text if old is None else old
        self.chosen = chosen or subject
        self.subject = subject
        self.variants = variants or (["new", "changed"] + (["old"] if self.old else []))
        self.sums = sums  # the text's file name in the tool's check, when it matters
        self.checks = checks  # the part of the text the tool checks, when not the whole
        self.overrides = overrides or {}
        if any(c.name == name for c in CASES):
            sys.exit("make_corpus: two cases are named " + name)
        CASES.append(self)


def naming(text, name=SUBJECT, skip=b"#;%"):
    """naming is the lines of text that name name as a whole, comment lines left out."""
    if isinstance(text, str):
        text = text.encode()
    pattern = re.compile(rb"(?<![\w.-])[U^]?(?:\./)?" + re.escape(name.encode()) + rb"(?![\w.-])")
    found = []
    for number, line in enumerate(text.split(b"\n"), 1):
        if line[:1] and line[:1] in skip:
            continue
        if pattern.search(line):
            found.append(number)
    return found


def listed(label, argv, algorithm, *, check=None, said=True, files=None, subject=SUBJECT,
           expect="match", variants=None):
    """listed is a case of a tool's list of the release's files: the verdict rests on the line
    that names the subject."""
    text = tool(argv, files)
    lines = naming(text, subject)
    if not lines:
        sys.exit("make_corpus: %s names no %s:\n%s" % (label, subject, text.decode(errors="replace")))
    Case(label, text, lines, expect=expect, tied=subject, algorithm=algorithm, said=said,
         check=check, subject=subject, variants=variants)


def tools_gnu():
    for program, algorithm in [("md5sum", "MD5"), ("sha1sum", "SHA-1"), ("sha224sum", "SHA-224"),
                               ("sha256sum", "SHA-256"), ("sha384sum", "SHA-384"),
                               ("sha512sum", "SHA-512"), ("b2sum", "BLAKE2b-512")]:
        for flag in ["--text", "--binary", "--tag"]:
            # b2sum's untagged lines are of the SHA-512's length: its algorithm is found, not told.
            said = program != "b2sum" or flag == "--tag"
            listed("%s %s" % (program, flag), [program, flag], algorithm, said=said,
                   check=[program, "-c", "{}"])
        # Lines ended by NUL bytes; coreutils 9.1 checks no such list.
        listed("%s -z" % program, [program, "-z"], algorithm, said=False, files=[SUBJECT])
    listed("sha256sum of a name with a space", ["sha256sum"], "SHA-256", files=SPACED_LIST,
           subject=SPACED, check=["sha256sum", "-c", "{}"])
    listed("md5sum --tag of a name with a space", ["md5sum", "--tag"], "MD5", files=SPACED_LIST,
           subject=SPACED, check=["md5sum", "-c", "{}"])
    # Names that sha256sum escapes, with a backslash before the digest.
    for subject, label in [("dl\\x.iso", "a backslash"), ("dl\nx.iso", "a line break")]:
        text = tool(["sha256sum"], [OLDNAME, subject])
        Case("sha256sum of a name with %s" % label, text, [2], tied=None, subject=subject,
             algorithm="SHA-256", check=["sha256sum", "-c", "{}"])
    listed("sha256sum of files in a folder", ["sha256sum"], "SHA-256",
           files=["pub/dl-1.0.iso", "pub/dl.iso"], subject="pub/dl.iso",
           check=["sha256sum", "-c", "{}"])
    text = run(["sh", "-c", "find . -name '*.iso' -exec sha1sum {} + | sort -k2"], cwd=REL)
    Case("sha1sum run by find", text, naming(text, "./dl.iso"), tied="./dl.iso", algorithm="SHA-1",
         said=True, check=["sha1sum", "-c", "{}"])
    for length in ["256", "384", "160"]:
        listed("b2sum -l %s --tag" % length, ["b2sum", "-l", length, "--tag"],
               "", said=False, expect="match|unchecked", check=["b2sum", "-c", "{}"])


def tools_cksum():
    for algorithm, said in [("md5", "MD5"), ("sha1", "SHA-1"), ("sha224", "SHA-224"),
                            ("sha256", "SHA-256"), ("sha384", "SHA-384"), ("sha512", "SHA-512"),
                            ("blake2b", "BLAKE2b-512"), ("sm3", "SM3")]:
        listed("cksum -a %s" % algorithm, ["cksum", "-a", algorithm], said,
               said=algorithm != "sm3", check=["cksum", "-c", "{}"])
        if algorithm not in ("sm3", "blake2b"):
            listed("cksum -a %s --untagged" % algorithm, ["cksum", "-a", algorithm, "--untagged"],
                   said, said=algorithm not in ("sha224",),
                   check=["cksum", "-a", algorithm, "-c", "{}"])
    listed("cksum -a sha256 --untagged of a name with a space",
           ["cksum", "-a", "sha256", "--untagged"], "SHA-256", files=SPACED_LIST, subject=SPACED,
           said=True, check=["cksum", "-a", "sha256", "-c", "{}"])
    listed("cksum -a blake2b -l 256", ["cksum", "-a", "blake2b", "-l", "256"], "", said=False,
           expect="match|unchecked", check=["cksum", "-c", "{}"])
    # The CRC, BSD and System V sums are decimal: no digest of a kind asked for.
    for argv in [["cksum"], ["cksum", "-a", "crc"], ["cksum", "-a", "bsd"], ["cksum", "-a", "sysv"]]:
        listed(" ".join(argv) + " (decimal)", argv, "", said=False,
               expect="match|nodigest|unchecked")


def tools_shasum():
    for a, algorithm in [("1", "SHA-1"), ("224", "SHA-224"), ("256", "SHA-256"),
                         ("384", "SHA-384"), ("512", "SHA-512")]:
        for mark, flag in [("text", "--text"), ("binary", "--binary"), ("universal", "-U"),
                           ("tagged", "--tag")]:
            listed("shasum -a %s %s" % (a, mark), ["shasum", "-a", a, flag], algorithm,
                   said=a != "224" or mark == "tagged",
                   check=["shasum", "-a", a, "-c", "{}"])
    for a, algorithm in [("512224", ""), ("512256", "SHA-512/256")]:
        listed("shasum -a %s --tag" % a, ["shasum", "-a", a, "--tag"], algorithm, said=False,
               expect="match" if algorithm else "match|unchecked",
               check=["shasum", "-a", a, "-c", "{}"])
    # Bits mode reads the file's "0" and "1" characters as bits: no digest of its bytes.
    for a in ["1", "256"]:
        listed("shasum -a %s bits" % a, ["shasum", "-a", a, "-0"], "", said=False,
               expect="unchecked|nodigest|match", variants=["new"],
               check=["shasum", "-a", a, "-c", "{}"])
    listed("shasum -a 256 of a name with a space", ["shasum", "-a", "256"], "SHA-256",
           files=SPACED_LIST, subject=SPACED, check=["shasum", "-a", "256", "-c", "{}"])


def tools_busybox():
    for applet, algorithm in [("md5sum", "MD5"), ("sha1sum", "SHA-1"), ("sha256sum", "SHA-256"),
                              ("sha512sum", "SHA-512")]:
        listed("busybox " + applet, ["busybox", applet], algorithm,
               check=["busybox", applet, "-c", "{}"])
    # busybox's sha3sum is SHA3-224 unless told otherwise, unlabelled.
    for bits in ["224", "256", "384", "512"]:
        argv = ["busybox", "sha3sum"] + ([] if bits == "224" else ["-a", bits])
        listed(" ".join(argv), argv, "SHA3-" + bits, said=False, check=argv + ["-c", "{}"])


OPENSSL = [("md5", "MD5", True, "md5sum"), ("sha1", "SHA-1", True, "sha1sum"),
           ("sha224", "SHA-224", True, "sha224sum"), ("sha256", "SHA-256", True, "sha256sum"),
           ("sha384", "SHA-384", True, "sha384sum"), ("sha512", "SHA-512", True, "sha512sum"),
           ("sha3-224", "SHA3-224", True, None), ("sha3-256", "SHA3-256", True, None),
           ("sha3-384", "SHA3-384", True, None), ("sha3-512", "SHA3-512", True, None),
           ("blake2b512", "BLAKE2b-512", True, "b2sum"), ("blake2s256", "BLAKE2s-256", True, None),
           ("sm3", "SM3", False, None), ("sha512-256", "SHA-512/256", False, None),
           ("sha512-224", "", False, None), ("shake128", "", False, None),
           ("shake256", "SHAKE256", False, None), ("ripemd160", "RIPEMD-160", False, None),
           ("md4", "MD4", False, None), ("whirlpool", "Whirlpool", False, None)]


def tools_openssl():
    legacy = ["-provider", "legacy", "-provider", "default"]
    for name, algorithm, known, sums in OPENSSL:
        base = ["openssl", "dgst"] + (legacy if name in ("md4", "whirlpool") else []) + ["-" + name]
        expect = "match" if algorithm else "match|unchecked"
        # -r leaves only the digest's length, which tells the algorithm only among those that
        # share it and are tried: the others are written tagged alone.
        forms = [("", []), (" -c", ["-c"]), (" -hex", ["-hex"])] + ([(" -r", ["-r"])] if known else [])
        for label, flags in forms:
            check = [sums, "-c", "{}"] if sums and flags == ["-r"] else None
            listed("openssl dgst -%s%s" % (name, label), base + flags, algorithm,
                   said=known and flags in ([], ["-hex"]),
                   expect=expect, check=check)
    listed("openssl dgst -sha256 -r of a name with a space", ["openssl", "dgst", "-sha256", "-r"],
           "SHA-256", files=SPACED_LIST, subject=SPACED, check=["sha256sum", "-c", "{}"])
    listed("openssl dgst -sha512 of a name with a space", ["openssl", "dgst", "-sha512"],
           "SHA-512", files=SPACED_LIST, subject=SPACED, said=True)
    # The digest in Base64 of its bytes, as "openssl dgst -binary | base64" writes it, under the
    # label a release page gives it.
    for name, algorithm in [("sha256", "SHA-256"), ("sha512", "SHA-512")]:
        raw = run(["openssl", "dgst", "-" + name, "-binary", os.path.join(REL, SUBJECT)])
        Case("openssl dgst -%s -binary | base64" % name,
             "%s (base64) of dl.iso:\n%s\n" % (algorithm, base64.b64encode(raw).decode()), [2],
             algorithm=algorithm)


def tools_rhash():
    listed("rhash --sfv", ["rhash", "--sfv"], "CRC32", said=False, check=["rhash", "-c", "{}"])
    listed("rhash --sfv --uppercase", ["rhash", "--sfv", "--uppercase"], "CRC32", said=False,
           check=["rhash", "-c", "{}"])
    listed("rhash (CRC32 by default)", ["rhash"], "CRC32", said=False,
           check=["rhash", "-c", "{}"])
    # A name with a space is all of the line before the CRC, not its last word.
    listed("rhash --sfv of a name with a space", ["rhash", "--sfv"], "CRC32", files=SPACED_LIST,
           subject=SPACED, said=False, check=["rhash", "-c", "{}"])
    listed("rhash --sfv --md5 of a name with a space", ["rhash", "--sfv", "--md5"], "", said=False,
           files=SPACED_LIST, subject=SPACED, check=["rhash", "-c", "{}"])
    checked = {"crc32": "CRC32", "md4": "MD4", "md5": "MD5", "sha1": "SHA-1", "ed2k": "ED2K",
               "whirlpool": "Whirlpool", "ripemd160": "RIPEMD-160", "sha224": "SHA-224",
               "sha256": "SHA-256", "sha384": "SHA-384", "sha512": "SHA-512",
               "sha3-224": "SHA3-224", "sha3-256": "SHA3-256", "sha3-384": "SHA3-384",
               "sha3-512": "SHA3-512", "blake2s": "BLAKE2s-256", "blake2b": "BLAKE2b-512",
               "gost94": "", "gost12-256": "", "gost12-512": ""}
    # librhash computes these too; they may be checked, never confused with another algorithm.
    maybe = ["tiger", "tth", "btih", "aich", "has160", "edonr256", "edonr512", "snefru128",
             "snefru256", "crc32c", "gost94-cryptopro"]
    for name in list(checked) + maybe:
        algorithm = checked.get(name, "")
        expect = "match" if algorithm else "match|unchecked"
        said = algorithm in ("MD5", "SHA-1", "SHA-224", "SHA-256", "SHA-384", "SHA-512",
                             "SHA3-256", "SHA3-384", "SHA3-512")
        listed("rhash --bsd --%s" % name, ["rhash", "--bsd", "--" + name], algorithm,
               said=said, expect=expect, check=["rhash", "-c", "{}"])
    # Unlabelled: the algorithm is found among those of the digest's length. (A Whirlpool or an
    # ED2K written so cannot be told from a SHA-512 or an MD5 that differs.)
    for name in ["md5", "sha1", "sha256", "sha512", "sha3-256", "blake2b"]:
        listed("rhash --simple --%s" % name, ["rhash", "--simple", "--" + name], checked[name],
               said=False, check=["rhash", "-c", "{}"])
    listed("rhash --bsd --sha256 -r of a folder", ["rhash", "--bsd", "--sha256", "-r", "pub"],
           "SHA-256", files=[], subject="pub/dl.iso", said=True, check=["rhash", "-c", "{}"])
    listed("rhash --uppercase --sha1", ["rhash", "--uppercase", "--sha1"], "SHA-1",
           check=["rhash", "-c", "{}"])
    # Several digests in one row: each is the file's.
    listed("rhash --md5 --sha256", ["rhash", "--md5", "--sha256"], "", said=False,
           check=["rhash", "-c", "{}"])
    listed("rhash --sha1 --sha512 --uppercase", ["rhash", "--sha1", "--sha512", "--uppercase"],
           "", said=False, check=["rhash", "-c", "{}"])
    # Three digests of the same length in one row: all three are the file's.
    listed("rhash --sha256 --sha3-256 --blake2s", ["rhash", "--sha256", "--sha3-256", "--blake2s"],
           "", said=False, check=["rhash", "-c", "{}"])
    listed("rhash --bsd -a", ["rhash", "--bsd", "-a"], "", said=False,
           check=["rhash", "-c", "{}"])
    listed("rhash --bsd --md5 --sha256 --sha3-512", ["rhash", "--bsd", "--md5", "--sha256",
                                                       "--sha3-512"], "", said=False,
           check=["rhash", "-c", "{}"])
    for hashes in [["--sha256"], ["--md5", "--sha1"], ["--sha256", "--btih"], ["--tth"],
                   ["--ed2k", "--aich"], ["-a"]]:
        listed("rhash --magnet " + " ".join(hashes), ["rhash", "--magnet"] + hashes, "",
               said=False, expect="match|unchecked" if hashes in (["--tth"],) else "match",
               check=["rhash", "-c", "{}"])
    listed("rhash --ed2k-link", ["rhash", "--ed2k-link"], "ED2K", said=False,
           check=["rhash", "-c", "{}"])
    for template, algorithm in [("%{sha-256}  %f\\n", "SHA-256"),
                                ("%f,%s,%{md5},%{sha1}\\n", ""),
                                ("%f\\t%{sha-512}\\n", "SHA-512"),
                                ("%u{sha3-256} (%s bytes) %f\\n", "SHA3-256"),
                                ("file: %f  crc32: %{crc32}  md5: %{md5}\\n", ""),
                                ("%f %B{sha-256}\\n", "SHA-256"),
                                ("%{blake2b} *%f\\n", "BLAKE2b-512")]:
        # The template is written as the shell gives it; rhash reads its escapes itself.
        listed("rhash --printf " + template, ["rhash", "--printf", template], algorithm,
               said=False)
    # A tagged digest in Base32 of exactly its bytes, as rhash --base32 writes it.
    for hashes in [["--sha1"], ["--sha256"], ["--md5", "--sha1"]]:
        listed("rhash --bsd --base32 " + " ".join(hashes), ["rhash", "--bsd", "--base32"] + hashes,
               "SHA-256" if hashes == ["--sha256"] else "", said=False, check=["rhash", "-c", "{}"])
    # A name in a column before the digest that ends its line is all of that column.
    for template, algorithm in [("%f  %{sha-256}\\n", "SHA-256"), ("%f\\t%{sha1}\\n", "SHA-1"),
                                ("%f  %{md5}  %{sha1}\\n", "")]:
        listed("rhash --printf %s of a name with a space" % template, ["rhash", "--printf", template],
               algorithm, said=False, files=SPACED_LIST, subject=SPACED)
    Case("rhash --printf %{sha-256} %s %f of a name with a space",
         tool(["rhash", "--printf", "%{sha-256} %s %f\\n"], SPACED_LIST), [2], tied=None,
         subject=SPACED, algorithm="SHA-256")


def tools_b3_xxh():
    # b3sum writes no algorithm: told by the command above, by a heading, or by its file's name.
    text = tool(["b3sum"])
    Case("b3sum under its command", b"$ b3sum dl-1.0.iso dl.iso notes.txt\n" + text,
         [x + 1 for x in naming(text)], algorithm="BLAKE3", check=["b3sum", "-c", "{}"],
         checks=text)
    Case("b3sum under a heading", b"BLAKE3 checksums\n\n" + text, [x + 2 for x in naming(text)],
         algorithm="BLAKE3")
    Case("b3sum --no-names under a label",
         "BLAKE3: " + run(["b3sum", "--no-names", SUBJECT], cwd=REL).decode(), [1], tied="",
         algorithm="BLAKE3")
    for h, algorithm in [("0", "XXH32"), ("1", "XXH64"), ("2", "XXH128"), ("3", "XXH3")]:
        listed("xxhsum --tag -H" + h, ["xxhsum", "--tag", "-H" + h], algorithm, said=False,
               expect="match|unchecked" if h == "0" else "match", check=["xxhsum", "-c", "{}"])
    listed("xxhsum -H1", ["xxhsum", "-H1"], "XXH64", said=False,
           expect="match|unchecked", check=["xxhsum", "-c", "{}"])
    listed("xxhsum --tag --little-endian -H1", ["xxhsum", "--tag", "--little-endian", "-H1"],
           "", said=False, expect="match|unchecked")


def tools_deep():
    for columns in ["md5,sha256", "sha1,tiger,whirlpool", "md5", "sha256"]:
        listed("hashdeep -c " + columns, ["hashdeep", "-l", "-c", columns], "", said=False,
               check=["hashdeep", "-a", "-k", "{}", "-l"] + LIST)
    for program, algorithm in [("md5deep", "MD5"), ("sha1deep", "SHA-1"), ("sha256deep", "SHA-256"),
                               ("tigerdeep", "")]:
        listed(program, [program, "-l"], algorithm, said=False,
               expect="match" if algorithm else "match|unchecked")
    listed("sha256deep -z (with sizes)", ["sha256deep", "-l", "-z"], "SHA-256", said=False)
    listed("md5deep -z (with sizes)", ["md5deep", "-l", "-z"], "MD5", said=False)


def tools_7z():
    for crc, algorithm, expect in [("SHA256", "SHA-256", "match"), ("CRC32", "CRC32", "match"),
                                   ("SHA1", "SHA-1", "match"), ("CRC64", "", "unchecked|match"),
                                   ("BLAKE2sp", "", "unchecked|match"), ("*", "", "match")]:
        text = tool(["7z", "h", "-scrc" + crc])
        text = b"\n".join(line.rstrip() for line in text.replace(b"\r", b"").split(b"\n"))
        Case("7z h -scrc" + crc, text, naming(text), expect=expect, algorithm=algorithm)
    text = tool(["7z", "h", "-scrcSHA256", "-scrcSHA1"])
    text = b"\n".join(line.rstrip() for line in text.replace(b"\r", b"").split(b"\n"))
    Case("7z h -scrcSHA256 -scrcSHA1", text, naming(text))
    text = run(["7z", "h", "-scrcSHA256", SUBJECT], cwd=REL)
    text = b"\n".join(line.rstrip() for line in text.split(b"\n"))
    Case("7z h -scrcSHA256 of one file", text, None, algorithm="SHA-256", tied=None)


def tools_gpg():
    # gpg names no algorithm but for "*": a RIPEMD-160 alone would look like a SHA-1.
    for algorithm, said in [("MD5", "MD5"), ("SHA1", "SHA-1"), ("SHA224", "SHA-224"), ("SHA256", "SHA-256"), ("SHA384", "SHA-384"),
                            ("SHA512", "SHA-512")]:
        listed("gpg --print-md " + algorithm, ["gpg", "--print-md", algorithm], said,
               said=said in ("MD5", "SHA-1", "SHA-256"))
    # Its longer name wraps the digits over two lines, which the verdict names.
    listed("gpg --print-md SHA256 of a name with a space", ["gpg", "--print-md", "SHA256"],
           "SHA-256", files=SPACED_LIST, subject=SPACED, said=False)
    # A bulleted list, which the signature dash-escapes.
    bullets = ("- dl-1.0.iso: %s\n- dl.iso: %s\n" % (hx("SHA-256", OLDNAME), hx("SHA-256"))).encode()
    signed = run(["gpg", "--batch", "--clearsign"], env=ENV, stdin=bullets)
    Case("gpg --clearsign of a bulleted list, dash-escaped", signed, naming(signed),
         algorithm="SHA-256")
    text = run(["gpg", "--print-md", "*", SUBJECT], cwd=REL, env=ENV)
    Case("gpg --print-md * (one file, every algorithm)", text, naming(text))
    text = run(["gpg", "--print-md", "*", OLDNAME, SUBJECT], cwd=REL, env=ENV)
    Case("gpg --print-md * of two files", text, naming(text))
    # A clearsigned list, and the key's fingerprint beside it: an id of the key, not a digest.
    sums = tool(["sha256sum"])
    signed = run(["gpg", "--batch", "--clearsign"], env=ENV, stdin=sums)
    fingerprint = run(["gpg", "--fingerprint", "release@example.org"], env=ENV)
    offset = signed.count(b"\n", 0, signed.index(sums))
    Case("gpg --clearsign of SHA256SUMS", signed, [x + offset for x in naming(sums)],
         algorithm="SHA-256", said=True, check=["sha256sum", "-c", "{}"])
    text = b"Verify with:\n" + fingerprint + b"\n" + signed
    offset = text.count(b"\n", 0, text.index(sums))
    Case("the key's fingerprint above a clearsigned list", text, [x + offset for x in naming(sums)],
         algorithm="SHA-256", said=True, check=["sha256sum", "-c", "{}"])
    Case("a key's fingerprint alone", b"Signed by\n" + fingerprint, None, expect="unchecked|nodigest",
         tied=None)
    tagged = tool(["sha512sum", "--tag"])
    signed = run(["gpg", "--batch", "--clearsign", "--digest-algo", "SHA256"], env=ENV, stdin=tagged)
    offset = signed.count(b"\n", 0, signed.index(tagged))
    Case("gpg --clearsign of a tagged SHA-512 list", signed, [x + offset for x in naming(tagged)],
         algorithm="SHA-512", said=True, check=["sha512sum", "-c", "{}"])


def tools_signify():
    run(["signify-openbsd", "-G", "-n", "-p", "key.pub", "-s", "key.sec"], cwd=REL)
    for program, listname in [("sha256sum", "SHA256"), ("sha512sum", "SHA512")]:
        with open(os.path.join(REL, listname), "wb") as f:
            f.write(tool([program, "--tag"]))
        run(["signify-openbsd", "-S", "-e", "-s", "key.sec", "-m", listname, "-x",
             listname + ".sig"], cwd=REL)
        with open(os.path.join(REL, listname + ".sig"), "rb") as f:
            text = f.read()
        os.remove(os.path.join(REL, listname))
        os.remove(os.path.join(REL, listname + ".sig"))
        Case("signify -S -e of " + listname, text, naming(text),
             algorithm={"SHA256": "SHA-256", "SHA512": "SHA-512"}[listname], said=True,
             check=["signify-openbsd", "-C", "-p", "key.pub", "-x", "{}"], sums=listname + ".sig")


def tools_nix():
    for kind, algorithm in [("sha256", "SHA-256"), ("sha512", "SHA-512"), ("sha1", "SHA-1")]:
        text = run(["nix-hash", "--type", kind, "--flat", SUBJECT], cwd=REL)
        Case("nix-hash --type %s --flat" % kind, text, [1], tied="", algorithm=algorithm,
             said=True)
        text = run(["nix-hash", "--type", kind, "--flat", "--base32", SUBJECT], cwd=REL)
        Case("nix-hash --type %s --flat --base32" % kind, text, [1], tied="",
             expect="match|unchecked|nodigest")
    text = run(["nix-hash", "--type", "sha256", "--flat", "--base32", SUBJECT], cwd=REL).decode()
    Case("a Nix fetchurl", '  src = fetchurl {\n    url = "https://example.org/dl.iso";\n'
         '    sha256 = "%s";\n  };\n' % text.strip(), [3], tied=None,
         expect="match|unchecked|nodigest")


def tools_stdin():
    """What the tools write of their standard input: a name that is no file's."""
    for argv, algorithm in [(["sha256sum"], "SHA-256"), (["md5sum", "--tag"], "MD5"),
                            (["rhash", "--sha256", "-"], "SHA-256"), (["openssl", "dgst", "-sha256"], "SHA-256"),
                            (["b2sum"], "BLAKE2b-512"), (["xxhsum", "--tag", "-H2"], "XXH128")]:
        text = run(argv, cwd=REL, stdin=NEW)
        Case(" ".join(argv) + " < dl.iso", text, [1], tied=None, algorithm=algorithm)
    text = run(["b3sum"], cwd=REL, stdin=NEW)
    Case("b3sum < dl.iso under its command", b"$ b3sum < dl.iso\n" + text, [2], tied=None,
         algorithm="BLAKE3")
    # A keyed MAC is no digest of the file: without the key it cannot be checked.
    for argv in [["openssl", "dgst", "-sha256", "-hmac", "secret"],
                 ["openssl", "dgst", "-sha512", "-mac", "HMAC", "-macopt", "key:secret"]]:
        listed(" ".join(argv), argv, "", said=False, expect="unchecked|nodigest")


def tools_git():
    # A tree's blob ids are digests of a header and the bytes, not of the file: set aside.
    blobs = [run(["git", "hash-object", name], cwd=REL).decode().strip() for name in LIST]
    text = "".join("100644 blob %s\t%s\n" % (blob, name) for blob, name in zip(blobs, LIST))
    Case("git ls-tree: blob ids", text, None, expect="unchecked|nodigest", tied=None)
    text = "object %s\ntype commit\ntag v1.1\ntagger Release <release@example.org> 1798761600 +0000\n" \
        "\ndl 1.1\n" % blobs[0][::-1]
    Case("a git tag object", text, None, expect="unchecked|nodigest", tied=None)
    text = "$ sha256sum -c SHA256SUMS\ndl-1.0.iso: OK\ndl.iso: OK\nnotes.txt: OK\n"
    Case("a check's output, no digest", text, None, expect="nodigest", tied=None)


def write():
    """write stores the texts, the files of each variant, and the table of rows."""
    os.makedirs(os.path.join(OUT, "texts"))
    os.makedirs(os.path.join(OUT, "var"))
    for variant, data in [("new", NEW), ("changed", CHANGED), ("old", OLD)]:
        with open(os.path.join(OUT, "var", variant), "wb") as f:
            f.write(data)

    def field(value):
        if value is None:
            return "*"
        value = str(value)
        return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")

    rows = []
    for number, case in enumerate(CASES, 1):
        text_file = "texts/%03d.txt" % number
        with open(os.path.join(OUT, text_file), "wb") as f:
            f.write(case.text)
        checks_file = text_file
        if case.checks is not None:
            checks_file = "texts/%03d.sums" % number
            with open(os.path.join(OUT, checks_file), "wb") as f:
                f.write(case.checks)
        for variant in case.variants:
            kinds = case.expect.split("|")
            if variant != "new":
                kinds = ["mismatch" if kind == "match" else kind for kind in kinds]
            expect = "|".join(kinds)
            own = case.overrides.get(variant, {})
            expect = own.get("expect", expect)
            lines = own.get("lines", case.lines)
            lines = "*" if lines is None else ",".join(str(n) for n in lines)
            tied = own.get("tied", case.tied)
            algorithm = case.algorithm if variant == "new" or case.said else ""
            sentence = ""
            if case.said and case.lines and len(case.lines) == 1 and not own and \
                    case.chosen == case.subject:
                where = "line %d" % case.lines[0] + (" (%s)" % case.tied if case.tied else "")
                sentence = ("\u2713 %s matches %s" if variant == "new" else
                            "\u2717 %s differs from %s") % (case.algorithm, where)
            check = "" if not case.check else "\x1f".join(case.check)
            rows.append("\t".join(field(v) for v in [
                case.name, variant, text_file, case.chosen, case.subject, expect, lines,
                tied, algorithm, sentence, check, case.sums or "SUMS", checks_file]))
    with open(os.path.join(OUT, "corpus.tsv"), "w", encoding="utf-8") as f:
        f.write("# case\tvariant\ttext\tchosen\tsubject\texpect\tlines\tname\talgorithm\tsentence"
                "\tcheck\tsums\tchecks\n")
        f.write("\n".join(rows) + "\n")


def main():
    global OUT, REL, ENV
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py OUT")
    OUT = sys.argv[1]
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit("make_corpus: not installed: %s (scripts/setup.sh installs them)" % " ".join(missing))
    REL = os.path.join(OUT, "rel")
    os.makedirs(REL)
    for name, data in RELEASE.items():
        os.makedirs(os.path.dirname(os.path.join(REL, name)), exist_ok=True)
        with open(os.path.join(REL, name), "wb") as f:
            f.write(data)
    ENV = dict(os.environ, GNUPGHOME=os.path.join(OUT, "gnupg"), LC_ALL="C.UTF-8", TZ="UTC")
    os.makedirs(ENV["GNUPGHOME"], mode=0o700)
    if keccak(b"abc", 256, 0x06) != hashlib.sha3_256(b"abc").hexdigest():
        sys.exit("make_corpus: the Keccak sponge is wrong")
    try:
        run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key",
             "Release <release@example.org>", "ed25519", "sign", "never"], env=ENV)
        make()
    finally:
        # gpg started an agent for the throwaway key: it goes with the folder.
        subprocess.run(["gpgconf", "--kill", "all"], env=ENV, check=False)


def make():
    """make runs the tools, adds the layouts, and writes the corpus."""
    for group in [tools_gnu, tools_cksum, tools_shasum, tools_busybox, tools_openssl, tools_rhash,
                  tools_b3_xxh, tools_deep, tools_7z, tools_gpg, tools_signify, tools_nix,
                  tools_stdin, tools_git]:
        group()
    import layouts  # the layouts written by hand, beside this script
    layouts.add(sys.modules[__name__])
    write()
    print("make_corpus: %d texts, %d judgements" % (len(CASES), sum(len(c.variants) for c in CASES)))


ENV = None
if __name__ == "__main__":
    main()
