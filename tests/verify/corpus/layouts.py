"""layouts.py: the texts of the corpus written by hand, in the layouts that lock files, package
manifests, release pages and their APIs, announcements, mails and wikis use.

Each layout is a template of three functions: d(ALGORITHM) is the download's digest, o(ALGORITHM)
the older release's, x(ALGORITHM, N) the digest of some other file N (a number), of the release's
file N (a name), or of the download's bytes N[0] to N[1] (a pair). The verdict rests on the
lines where d's digits stand (unless the layout says where); a layout that uses o is judged on the
older release too. ALGORITHM is named as make_corpus.digest names it; a template may respell
what d gives (upper case, Base64, groups), and then says its lines.
"""

import base64
import json

LAYOUTS = []


def layout(name, template, **options):
    LAYOUTS.append((name, template, options))


def up(hexdigits):
    return hexdigits.upper()


def b64(hexdigits):
    return base64.b64encode(bytes.fromhex(hexdigits)).decode()


def b64url(hexdigits):
    return base64.urlsafe_b64encode(bytes.fromhex(hexdigits)).decode().rstrip("=")


def colons(hexdigits):
    return ":".join(hexdigits[i:i + 2] for i in range(0, len(hexdigits), 2))


def groups(hexdigits, size):
    return " ".join(hexdigits[i:i + size] for i in range(0, len(hexdigits), size))


COMMIT = "3f786850e387550fdab836ed7e6dc881de23001b"  # a commit id: no digest of a file
FINGERPRINT = "A1B2C3D4E5F60718293A4B5C6D7E8F9012345678"  # a key's fingerprint
UUID = "123e4567-e89b-12d3-a456-426614174000"
BTIH = "c12fe1c06bba254a9dc9f519b335aa7c1367a88a"  # a torrent's info hash
ETAG = "d41d8cd98f00b204e9800998ecf8427e-3"  # a storage ETag of a multipart upload
ZWSP = "\u200b"

# --- Checksum lists written by hand or by other tools ---------------------------------------

layout("a GNU list under the command that made it, with a commented-out older line",
       lambda d, o, x: "# sha256sum dl.iso dl-1.0.iso\n# %s  dl.iso (1.1-rc1, withdrawn)\n"
       "%s  dl-1.0.iso\n%s  dl.iso\n" % (x("SHA-256", 1), o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True, check=["sha256sum", "-c", "{}"])
layout("a list whose commented-out line is the older release's under the download's name",
       lambda d, o, x: "#%s  dl.iso\n%s  dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True, old=True, check=["sha256sum", "-c", "{}"])
layout("an SFV file written by hand, with comments",
       lambda d, o, x: "; dl 1.1\n;\ndl-1.0.iso %s\ndl.iso %s\nnotes.txt %s\n"
       % (up(o("CRC32")), up(d("CRC32")), up(x("CRC32", "notes.txt"))),
       algorithm="CRC32", check=["rhash", "-c", "{}"])
layout("a name with a space after one space",
       lambda d, o, x: "%s dl-1.0.iso\n%s my dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       subject="my dl.iso", tied="my dl.iso", algorithm="SHA-256", said=True)
layout("a name with a size column between",
       lambda d, o, x: "%s  5003  dl-1.0.iso\n%s  6151  dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("a size column before the digest",
       lambda d, o, x: "6151 %s dl.iso\n5003 %s dl-1.0.iso\n" % (d("MD5"), o("MD5")),
       algorithm="MD5")
layout("the name first, a colon, then the digest",
       lambda d, o, x: "dl-1.0.iso: %s\ndl.iso: %s\n" % (o("SHA-512"), d("SHA-512")),
       algorithm="SHA-512")
layout("the name and its size in brackets",
       lambda d, o, x: "dl.iso (6151 bytes) %s\ndl-1.0.iso (5003 bytes) %s\n"
       % (d("SHA-1"), o("SHA-1")), algorithm="SHA-1")
layout("a Windows .md5 file with CR LF and a star",
       lambda d, o, x: "%s *dist\\dl-1.0.iso\r\n%s *dist\\dl.iso\r\n" % (up(o("MD5")), up(d("MD5"))),
       tied="dist\\dl.iso", algorithm="MD5")
layout("BSD lines with padded tags",
       lambda d, o, x: "MD4   (dl.iso) = %s\nMD5   (dl.iso) = %s\nSHA1  (dl.iso) = %s\n"
       "MD4   (dl-1.0.iso) = %s\nMD5   (dl-1.0.iso) = %s\nSHA1  (dl-1.0.iso) = %s\n"
       % (d("MD4"), d("MD5"), d("SHA-1"), o("MD4"), o("MD5"), o("SHA-1")),
       check=["rhash", "-c", "{}"])
layout("a BSD MD4 line alone: not MD5",
       lambda d, o, x: "MD4 (dl.iso) = %s\nMD4 (dl-1.0.iso) = %s\n" % (d("MD4"), o("MD4")),
       algorithm="MD4", check=["rhash", "-c", "{}"])
layout("a RIPEMD-160 line: not SHA-1",
       lambda d, o, x: "RIPEMD-160 (dl.iso) = %s\nRIPEMD-160 (dl-1.0.iso) = %s\n"
       % (d("RIPEMD-160"), o("RIPEMD-160")), algorithm="RIPEMD-160")
layout("a Whirlpool list under its heading: not SHA-512",
       lambda d, o, x: "Whirlpool digests\n\n%s  dl-1.0.iso\n%s  dl.iso\n"
       % (o("Whirlpool"), d("Whirlpool")), algorithm="Whirlpool")
layout("a GOST R 34.11-94 line",
       lambda d, o, x: "GOST94 (dl.iso) = %s\nGOST94 (dl-1.0.iso) = %s\n" % (d("GOST94"), o("GOST94")),
       expect="match|unchecked")
layout("Streebog-256 under its name: not SHA-256",
       lambda d, o, x: "GOST R 34.11-2012 (Streebog-256):\n%s  dl.iso\n%s  dl-1.0.iso\n"
       % (d("GOST12-256"), o("GOST12-256")), expect="match|unchecked")
layout("an ED2K link",
       lambda d, o, x: "ed2k://|file|dl.iso|6151|%s|/\ned2k://|file|dl-1.0.iso|5003|%s|/\n"
       % (up(d("ED2K")), up(o("ED2K"))), lines=[1], algorithm="ED2K")
layout("a magnet link with several hashes",
       lambda d, o, x: "magnet:?xt=urn:btih:%s&xt=urn:sha256:%s&xt=urn:md5:%s&dn=dl.iso&xl=6151\n"
       % (BTIH, d("SHA-256"), d("MD5")), tied=None)
layout("a BLAKE3 tagged line: not SHA-256",
       lambda d, o, x: "BLAKE3 (dl.iso) = %s\nBLAKE3 (dl-1.0.iso) = %s\n" % (d("BLAKE3"), o("BLAKE3")),
       algorithm="BLAKE3")
layout("b3sum's list under the name of its file",
       lambda d, o, x: "B3SUMS\n%s  dl-1.0.iso\n%s  dl.iso\n" % (o("BLAKE3"), d("BLAKE3")),
       algorithm="BLAKE3")
layout("an XXH128 line: not MD5",
       lambda d, o, x: "XXH128 (dl.iso) = %s\nXXH128 (dl-1.0.iso) = %s\n" % (d("XXH128"), o("XXH128")),
       algorithm="XXH128", check=["xxhsum", "-c", "{}"])
layout("XXH64 under a label",
       lambda d, o, x: "dl.iso\n  XXH64: %s\n  size: 6151\n" % d("XXH64"), algorithm="XXH64")
layout("XXH3 in a JSON field",
       lambda d, o, x: '{"name": "dl.iso", "xxh3": "%s"}\n' % d("XXH3"), algorithm="XXH3")
layout("an SM3 digest under a label: not SHA-256",
       lambda d, o, x: "SM3 hash of dl.iso: %s\nSM3 hash of dl-1.0.iso: %s\n" % (d("SM3"), o("SM3")),
       algorithm="SM3")
layout("a SHA-512/256 digest under a label: not SHA-256",
       lambda d, o, x: "dl.iso\nSHA-512/256: %s\n\ndl-1.0.iso\nSHA-512/256: %s\n"
       % (d("SHA-512/256"), o("SHA-512/256")), algorithm="SHA-512/256")
layout("a SHAKE256 digest under a label",
       lambda d, o, x: "SHAKE256 (dl.iso) = %s\n" % d("SHAKE256"), algorithm="SHAKE256")
layout("a Keccak-256 digest, which is not SHA3-256",
       lambda d, o, x: "Keccak-256 (dl.iso) = %s\nKeccak-256 (dl-1.0.iso) = %s\n"
       % (d("Keccak-256"), o("Keccak-256")), expect="unchecked", tied=None, lines=None)
layout("Keccak-256 beside a SHA3-256 of the same file",
       lambda d, o, x: "dl.iso\n  keccak256: %s\n  sha3-256: %s\n" % (d("Keccak-256"), d("SHA3-256")),
       lines=[3], algorithm="SHA3-256")
layout("a TTH in Base32 under its label",
       lambda d, o, x: "dl.iso\nTTH: %s\n" % d("TTH"), expect="unchecked|match", tied=None,
       lines=None)
layout("a BLAKE2b-256 under a label: not SHA-256",
       lambda d, o, x: "BLAKE2b-256: %s\n" % d("BLAKE2b-256"), expect="unchecked|match", tied="")
layout("a Tiger digest in a table: not SHA-384's length, nor anything checked",
       lambda d, o, x: "File\tTiger\ndl.iso\t%s\ndl-1.0.iso\t%s\n" % (d("Tiger"), o("Tiger")),
       expect="unchecked|match")

# --- Other spellings of the digits ---------------------------------------------------------------

layout("colon-separated hex under a label",
       lambda d, o, x: "SHA-256 of dl.iso, as openssl dgst -c writes it:\n%s\n" % colons(up(d("SHA-256"))), lines=[2],
       tied=None, algorithm="SHA-256")
layout("a 0x prefix",
       lambda d, o, x: "dl.iso sha1 = 0x%s\ndl-1.0.iso sha1 = 0x%s\n" % (d("SHA-1"), o("SHA-1")),
       algorithm="SHA-1")
layout("an HTTP Digest header",
       lambda d, o, x: "HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=\"dl.iso\"\r\n"
       "Content-Length: 6151\r\nDigest: SHA-256=%s\r\n\r\n" % b64(d("SHA-256")), lines=[4],
       tied=None, algorithm="SHA-256")
layout("a Repr-Digest header",
       lambda d, o, x: "Repr-Digest: sha-512=:%s:\r\n" % b64(d("SHA-512")), lines=[1], tied="",
       algorithm="SHA-512")
layout("Base64 said in words",
       lambda d, o, x: "The SHA-256 of dl.iso, in base64: %s\n" % b64(d("SHA-256")), lines=[1],
       algorithm="SHA-256")
layout("a digest broken by zero-width spaces",
       lambda d, o, x: "SHA-256 (dl.iso): %s%s%s\n" % (d("SHA-256")[:20], ZWSP, d("SHA-256")[20:]),
       lines=[1], algorithm="SHA-256")
layout("a digest broken by a soft hyphen where the page wrapped it",
       lambda d, o, x: "dl.iso\nSHA-512: %s\u00ad%s\n" % (d("SHA-512")[:64], d("SHA-512")[64:]),
       lines=[2], algorithm="SHA-512")
layout("a digest in groups of four, labelled",
       lambda d, o, x: "SHA-1 of dl.iso: %s\n" % groups(up(d("SHA-1")), 4), lines=[1],
       algorithm="SHA-1")
layout("a digest in an HTML code element",
       lambda d, o, x: "<p>dl.iso</p>\n<p>SHA-256: <code>%s</code></p>\n" % d("SHA-256"),
       tied=None, algorithm="SHA-256")
layout("a wheel's RECORD: URL-safe Base64 without its pad",
       lambda d, o, x: "dl/__init__.py,sha256=%s,6151\ndl/_old.py,sha256=%s,5003\n"
       "dl-1.1.dist-info/RECORD,,\n" % (b64url(d("SHA-256")), b64url(o("SHA-256"))), lines=[1],
       subject="__init__.py", tied="dl/__init__.py", old=True, algorithm="SHA-256")
layout("an upper-case digest in a PowerShell session",
       lambda d, o, x: "PS C:\\> (Get-FileHash .\\dl.iso -Algorithm SHA384).Hash\n%s\n"
       % up(d("SHA-384")), lines=[2], tied=None, algorithm="SHA-384")

# --- Lock files and package manifests ----------------------------------------------------------


def npm(d, o, x):
    lock = {"name": "app", "lockfileVersion": 3, "packages": {
        "node_modules/dl": {"version": "1.1.0",
                            "resolved": "https://registry.example.org/dl/-/dl-1.1.0.tgz",
                            "integrity": "sha512-" + b64(d("SHA-512"))},
        "node_modules/dl-legacy": {"version": "1.0.0",
                                   "resolved": "https://registry.example.org/dl/-/dl-1.0.0.tgz",
                                   "integrity": "sha512-" + b64(o("SHA-512"))}}}
    return json.dumps(lock, indent=2) + "\n"


layout("npm package-lock integrity", npm, subject="dl-1.1.0.tgz", tied=None, algorithm="SHA-512")
layout("npm lock v1: a SHA-1 in the URL and a SHA-512 integrity, judged together",
       lambda d, o, x: '{\n  "dependencies": {\n    "dl": {\n      "version": "1.1.0",\n'
       '      "resolved": "https://registry.example.org/dl/-/dl-1.1.0.tgz#%s",\n'
       '      "integrity": "sha512-%s"\n    }\n  }\n}\n' % (d("SHA-1"), b64(d("SHA-512"))),
       subject="dl-1.1.0.tgz", lines=[5, 6], tied=None)
layout("yarn.lock v1",
       lambda d, o, x: '# yarn lockfile v1\n\n\ndl@^1.0.0:\n  version "1.0.0"\n'
       '  resolved "https://registry.yarnpkg.com/dl/-/dl-1.0.0.tgz#%s"\n  integrity sha512-%s\n\n'
       'dl@^1.1.0:\n  version "1.1.0"\n'
       '  resolved "https://registry.yarnpkg.com/dl/-/dl-1.1.0.tgz#%s"\n  integrity sha512-%s\n'
       % (o("SHA-1"), b64(o("SHA-512")), d("SHA-1"), b64(d("SHA-512"))),
       subject="dl-1.1.0.tgz", lines=[11, 12], tied=None, old=True)
layout("pnpm-lock.yaml",
       lambda d, o, x: "lockfileVersion: '6.0'\n\npackages:\n\n  /dl@1.1.0:\n"
       "    resolution: {integrity: sha512-%s}\n    dev: false\n\n  /other@2.0.0:\n"
       "    resolution: {integrity: sha512-%s}\n" % (b64(d("SHA-512")), b64(x("SHA-512", 2))),
       subject="dl-1.1.0.tgz", lines=[6], tied=None, algorithm="SHA-512")
layout("Cargo.lock",
       lambda d, o, x: '# This file is automatically @generated by Cargo.\nversion = 3\n\n'
       '[[package]]\nname = "dl"\nversion = "1.1.0"\n'
       'source = "registry+https://github.com/rust-lang/crates.io-index"\nchecksum = "%s"\n\n'
       '[[package]]\nname = "other"\nversion = "2.0.0"\n'
       'source = "registry+https://github.com/rust-lang/crates.io-index"\nchecksum = "%s"\n'
       % (d("SHA-256"), x("SHA-256", 2)), subject="dl-1.1.0.crate", tied=None, algorithm="SHA-256")
layout("pip requirements with hashes: any of a package's hashes",
       lambda d, o, x: "# pip-compile --generate-hashes\ndl==1.1.0 \\\n    --hash=sha256:%s \\\n"
       "    --hash=sha256:%s\nother==2.0 \\\n    --hash=sha256:%s\n"
       % (x("SHA-256", 3), d("SHA-256"), x("SHA-256", 2)),
       subject="dl-1.1.0-py3-none-any.whl", tied=None, algorithm="SHA-256")
layout("go.sum: tree hashes, set aside",
       lambda d, o, x: "example.org/dl v1.1.0 h1:%s\nexample.org/dl v1.1.0/go.mod h1:%s\n"
       % (b64(x("SHA-256", 4)), b64(x("SHA-256", 5))), subject="dl-1.1.0.zip",
       expect="unchecked|nodigest", tied=None, lines=None)
layout("a Helm index: the digest before its chart's URL",
       lambda d, o, x: "apiVersion: v1\nentries:\n  dl:\n  - apiVersion: v2\n"
       "    created: \"2027-01-01T00:00:00Z\"\n    digest: %s\n    name: dl\n    urls:\n"
       "    - https://example.org/charts/dl-1.1.0.tgz\n    version: 1.1.0\n"
       "  - apiVersion: v2\n    created: \"2026-06-01T00:00:00Z\"\n    digest: %s\n    name: dl\n"
       "    urls:\n    - https://example.org/charts/dl-1.0.0.tgz\n    version: 1.0.0\n"
       % (d("SHA-256"), o("SHA-256")), subject="dl-1.1.0.tgz", tied=None, old=True,
       algorithm="SHA-256")
layout("a Terraform lock: zh: hashes of the zips, h1: set aside",
       lambda d, o, x: 'provider "registry.terraform.io/example/dl" {\n  version     = "1.1.0"\n'
       '  constraints = "~> 1.1"\n  hashes = [\n    "h1:%s",\n    "zh:%s",\n    "zh:%s",\n  ]\n}\n'
       % (b64(x("SHA-256", 6)), x("SHA-256", 7), d("SHA-256")),
       subject="terraform-provider-dl_1.1.0_linux_amd64.zip", tied=None, algorithm="SHA-256")
layout("a Gentoo Manifest: BLAKE2B and SHA512 on one DIST line",
       lambda d, o, x: "DIST dl-1.0.tar.gz 5003 BLAKE2B %s SHA512 %s\n"
       "DIST dl-1.1.tar.gz 6151 BLAKE2B %s SHA512 %s\n"
       % (o("BLAKE2b-512"), o("SHA-512"), d("BLAKE2b-512"), d("SHA-512")),
       subject="dl-1.1.tar.gz", old=True)
layout("a Gentoo Manifest whose BLAKE2B is the older release's",
       lambda d, o, x: "DIST dl-1.1.tar.gz 6151 BLAKE2B %s SHA512 %s\n"
       % (o("BLAKE2b-512"), d("SHA-512")), subject="dl-1.1.tar.gz", expect="mismatch")
layout("FreeBSD distinfo",
       lambda d, o, x: "TIMESTAMP = 1798761600\nSHA256 (dl-1.1.tar.gz) = %s\nSIZE (dl-1.1.tar.gz) = 6151\n"
       "SHA256 (dl-1.0.tar.gz) = %s\nSIZE (dl-1.0.tar.gz) = 5003\n" % (d("SHA-256"), o("SHA-256")),
       subject="dl-1.1.tar.gz", old=True, algorithm="SHA-256", said=True,
       check=["sha256sum", "-c", "{}"])
layout("an Arch PKGBUILD: sums paired with sources by index",
       lambda d, o, x: "pkgname=dl\npkgver=1.1\nsource=(\"https://example.org/dl-1.0.tar.gz\"\n"
       "        \"https://example.org/$pkgname-$pkgver.tar.gz\"\n        \"dl.service\")\n"
       "sha256sums=('%s'\n            '%s'\n            'SKIP')\n" % (o("SHA-256"), d("SHA-256")),
       subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256", old=True)
layout("an Arch PKGBUILD with b2sums per architecture",
       lambda d, o, x: "source_x86_64=(\"dl-1.1.tar.gz::https://example.org/x86_64/dl.tar.gz\")\n"
       "source_aarch64=(\"dl-1.1-arm.tar.gz::https://example.org/aarch64/dl.tar.gz\")\n"
       "b2sums_x86_64=('%s')\nb2sums_aarch64=('%s')\n" % (d("BLAKE2b-512"), x("BLAKE2b-512", 2)),
       subject="dl-1.1.tar.gz", tied=None, algorithm="BLAKE2b-512")
layout("a Homebrew formula, its bottles' digests beside",
       lambda d, o, x: 'class Dl < Formula\n  desc "Downloads"\n'
       '  url "https://example.org/dl-1.1.tar.gz"\n  sha256 "%s"\n  license "MIT"\n\n'
       '  bottle do\n    sha256 cellar: :any, arm64_sonoma: "%s"\n'
       '    sha256 cellar: :any, ventura:      "%s"\n  end\nend\n'
       % (d("SHA-256"), x("SHA-256", 8), x("SHA-256", 9)), subject="dl-1.1.tar.gz", tied=None,
       algorithm="SHA-256")
layout("a conda recipe",
       lambda d, o, x: '{%% set version = "1.1" %%}\npackage:\n  name: dl\n  version: {{ version }}\n'
       'source:\n  url: https://example.org/dl-{{ version }}.tar.gz\n  sha256: %s\n'
       % d("SHA-256"), subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("conda repodata: objects keyed by the file, md5 and sha256 in each",
       lambda d, o, x: json.dumps({"packages": {
           "dl-1.0-py_0.tar.bz2": {"md5": o("MD5"), "name": "dl", "sha256": o("SHA-256"),
                                   "size": 5003, "version": "1.0"},
           "dl-1.1-py_0.tar.bz2": {"md5": d("MD5"), "name": "dl", "sha256": d("SHA-256"),
                                   "size": 6151, "version": "1.1"}}}, indent=1) + "\n",
       subject="dl-1.1-py_0.tar.bz2", old=True)
layout("a conda-lock entry",
       lambda d, o, x: "package:\n- name: dl\n  version: '1.1'\n  manager: conda\n  platform: linux-64\n"
       "  url: https://conda.example.org/linux-64/dl-1.1-py_0.tar.bz2\n  hash:\n    md5: %s\n"
       "    sha256: %s\n" % (d("MD5"), d("SHA-256")), subject="dl-1.1-py_0.tar.bz2", tied=None)
layout("an Alpine APKBUILD",
       lambda d, o, x: 'pkgname=dl\npkgver=1.1\nsource="https://example.org/dl-$pkgver.tar.gz\n'
       '\tdl.initd\n\t"\n\nsha512sums="\n%s  dl-1.1.tar.gz\n%s  dl.initd\n"\n'
       % (d("SHA-512"), x("SHA-512", 2)), subject="dl-1.1.tar.gz", algorithm="SHA-512")
layout("a BitBake recipe: md5sum and sha256sum flags",
       lambda d, o, x: 'SRC_URI = "https://example.org/dl-${PV}.tar.gz"\n'
       'SRC_URI[md5sum] = "%s"\nSRC_URI[sha256sum] = "%s"\n' % (d("MD5"), d("SHA-256")),
       subject="dl-1.1.tar.gz", tied=None)
layout("a BitBake recipe with named sources",
       lambda d, o, x: 'SRC_URI = "https://example.org/dl-${PV}.tar.gz;name=dl \\\n'
       '           https://example.org/data-2.0.tar.gz;name=data"\n'
       'SRC_URI[data.sha256sum] = "%s"\nSRC_URI[dl.sha256sum] = "%s"\n'
       % (x("SHA-256", 2), d("SHA-256")), subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("a Debian .dsc: size between digest and name",
       lambda d, o, x: "Format: 3.0 (quilt)\nSource: dl\nVersion: 1.1-1\nChecksums-Sha1:\n"
       " %s 6151 dl_1.1.orig.tar.gz\n %s 812 dl_1.1-1.debian.tar.xz\nChecksums-Sha256:\n"
       " %s 6151 dl_1.1.orig.tar.gz\n %s 812 dl_1.1-1.debian.tar.xz\nFiles:\n"
       " %s 6151 dl_1.1.orig.tar.gz\n %s 812 dl_1.1-1.debian.tar.xz\n"
       % (d("SHA-1"), x("SHA-1", 2), d("SHA-256"), x("SHA-256", 2), d("MD5"), x("MD5", 2)),
       subject="dl_1.1.orig.tar.gz")
layout("a Debian Packages stanza: the file named in a field before its digests",
       lambda d, o, x: "Package: dl\nVersion: 1.0\nFilename: pool/main/d/dl/dl_1.0_amd64.deb\n"
       "Size: 5003\nMD5sum: %s\nSHA256: %s\n\nPackage: dl\nVersion: 1.1\n"
       "Filename: pool/main/d/dl/dl_1.1_amd64.deb\nSize: 6151\nMD5sum: %s\nSHA256: %s\n"
       % (o("MD5"), o("SHA-256"), d("MD5"), d("SHA-256")), subject="dl_1.1_amd64.deb",
       tied=None, old=True)
layout("a Fedora sources file",
       lambda d, o, x: "SHA512 (dl-1.0.tar.gz) = %s\nSHA512 (dl-1.1.tar.gz) = %s\n"
       % (o("SHA-512"), d("SHA-512")), subject="dl-1.1.tar.gz", old=True, algorithm="SHA-512",
       said=True, check=["sha512sum", "-c", "{}"])
layout("Maven's .sha1 file beside the jar",
       lambda d, o, x: "%s  dl-1.1.jar\n" % d("SHA-1"), subject="dl-1.1.jar", algorithm="SHA-1",
       said=True)
layout("Gradle's verification metadata",
       lambda d, o, x: '<components>\n  <component group="org.example" name="dl" version="1.0">\n'
       '    <artifact name="dl-1.0.jar">\n      <sha256 value="%s" origin="Generated by Gradle"/>\n'
       '    </artifact>\n  </component>\n  <component group="org.example" name="dl" version="1.1">\n'
       '    <artifact name="dl-1.1.jar">\n      <sha256 value="%s" origin="Generated by Gradle"/>\n'
       '      <sha512 value="%s" origin="Generated by Gradle"/>\n    </artifact>\n  </component>\n'
       '</components>\n' % (o("SHA-256"), d("SHA-256"), d("SHA-512")), subject="dl-1.1.jar",
       tied=None, old=True)
layout("a Rust toolchain manifest: hash and xz_hash of two files",
       lambda d, o, x: '[pkg.rustc.target.x86_64-unknown-linux-gnu]\navailable = true\n'
       'url = "https://static.example.org/dist/dl-1.1-x86_64.tar.gz"\nhash = "%s"\n'
       'xz_url = "https://static.example.org/dist/dl-1.1-x86_64.tar.xz"\nxz_hash = "%s"\n'
       % (d("SHA-256"), x("SHA-256", 2)), subject="dl-1.1-x86_64.tar.gz", tied=None,
       algorithm="SHA-256")
layout("a Nix flake lock: a NAR hash, set aside",
       lambda d, o, x: '{\n  "nodes": {\n    "dl": {\n      "locked": {\n        "narHash": "sha256-%s",\n'
       '        "rev": "%s",\n        "type": "github"\n      }\n    }\n  }\n}\n'
       % (b64(x("SHA-256", 10)), COMMIT), subject="dl-1.1.tar.gz", expect="unchecked|nodigest",
       tied=None, lines=None)
layout("PyPI's simple index: a #sha256= fragment on each link",
       lambda d, o, x: '<a href="https://files.example.org/dl-1.0.tar.gz#sha256=%s">dl-1.0.tar.gz</a><br/>\n'
       '<a href="https://files.example.org/dl-1.1.tar.gz#sha256=%s">dl-1.1.tar.gz</a><br/>\n'
       % (o("SHA-256"), d("SHA-256")), subject="dl-1.1.tar.gz", old=True, algorithm="SHA-256")
layout("PyPI's JSON: a blake2b_256, an md5 and a sha256 for each file",
       lambda d, o, x: json.dumps({"urls": [
           {"digests": {"blake2b_256": o("BLAKE2b-256"), "md5": o("MD5"), "sha256": o("SHA-256")},
            "filename": "dl-1.0.tar.gz", "size": 5003},
           {"digests": {"blake2b_256": d("BLAKE2b-256"), "md5": d("MD5"), "sha256": d("SHA-256")},
            "filename": "dl-1.1.tar.gz", "size": 6151}]}, indent=2) + "\n",
       subject="dl-1.1.tar.gz", tied=None, old=True)

# --- Release pages and their APIs --------------------------------------------------------------


def release_json(d, o, x, indent=2, digest_first=False):
    def asset(name, size, hexdigits):
        fields = [("name", name), ("size", size), ("digest", "sha256:" + hexdigits),
                  ("browser_download_url", "https://example.org/releases/download/v1.1/" + name)]
        return dict(fields[2:3] + fields[:2] + fields[3:]) if digest_first else dict(fields)
    return json.dumps({"tag_name": "v1.1", "target_commitish": COMMIT, "assets": [
        asset("dl-1.0.iso", 5003, o("SHA-256")), asset("dl.iso", 6151, d("SHA-256")),
        asset("notes.txt", 39, x("SHA-256", 2))]}, indent=indent) + "\n"


layout("a release API's JSON", release_json, algorithm="SHA-256")
layout("a release API's JSON on one line", lambda d, o, x: release_json(d, o, x, indent=None),
       algorithm="SHA-256")
layout("a release API's JSON with the digest before the name",
       lambda d, o, x: release_json(d, o, x, digest_first=True), algorithm="SHA-256")
layout("an object with md5, sha256 and blake2b fields",
       lambda d, o, x: json.dumps([{"file": "dl.iso", "md5": d("MD5"), "sha256": d("SHA-256"),
                                    "blake2b": d("BLAKE2b-512")},
                                   {"file": "dl-1.0.iso", "md5": o("MD5"), "sha256": o("SHA-256"),
                                    "blake2b": o("BLAKE2b-512")}], indent=2) + "\n")
layout("an object whose md5 is right and sha256 is the older release's",
       lambda d, o, x: json.dumps({"file": "dl.iso", "md5": d("MD5"), "sha256": o("SHA-256")},
                                  indent=2) + "\n", expect="mismatch", lines=[3, 4])
# An array of names beside arrays of sums pairs them by index.
layout("a JSON object of a names array and a sums array",
       lambda d, o, x: '{"files": ["dl-1.0.iso", "dl.iso"], "sha256": ["%s", "%s"]}\n'
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("a JSON object of names, MD5s and SHA-1s by index",
       lambda d, o, x: '{\n  "names": ["dl.iso", "dl-1.0.iso"],\n  "md5": ["%s", "%s"],\n'
       '  "sha1": ["%s", "%s"]\n}\n' % (d("MD5"), o("MD5"), d("SHA-1"), o("SHA-1")))
layout("a checksums object keyed by the file",
       lambda d, o, x: json.dumps({"checksums": {"dl-1.0.iso": "sha256:" + o("SHA-256"),
                                                 "dl.iso": "sha256:" + d("SHA-256")}}, indent=2) + "\n",
       algorithm="SHA-256")
layout("a YAML list of files",
       lambda d, o, x: "files:\n  - name: dl-1.0.iso\n    sha256: %s\n    sha512: %s\n"
       "  - name: dl.iso\n    sha256: %s\n    sha512: %s\n"
       % (o("SHA-256"), o("SHA-512"), d("SHA-256"), d("SHA-512")))
layout("a YAML mapping with the digest before the name",
       lambda d, o, x: "- sha256: %s\n  path: dl-1.0.iso\n- sha256: %s\n  path: dl.iso\n"
       % (o("SHA-256"), d("SHA-256")), tied=None, algorithm="SHA-256")
layout("electron-builder's latest.yml: Base64 SHA-512s",
       lambda d, o, x: "version: 1.1.0\nfiles:\n  - url: dl.iso\n    sha512: %s\n    size: 6151\n"
       "path: dl.iso\nsha512: %s\nreleaseDate: '2027-01-01T00:00:00.000Z'\n"
       % (b64(d("SHA-512")), b64(d("SHA-512"))), lines=[4, 7], tied=None, algorithm="SHA-512")
# An INI file's sections named by files: its values are unquoted, as no TOML string is.
layout("an INI file with a section for each file",
       lambda d, o, x: "[dl-1.0.iso]\nsha256=%s\n\n[dl.iso]\nsha256=%s\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True)
layout("an INI file's sections with a size and two digests each",
       lambda d, o, x: "; dl 1.1\n[dl.iso]\nsize = 6151\nmd5 = %s\nsha1 = %s\n[dl-1.0.iso]\n"
       "size = 5003\nmd5 = %s\nsha1 = %s\n" % (d("MD5"), d("SHA-1"), o("MD5"), o("SHA-1")))
layout("a desktop-entry-like file's sections",
       lambda d, o, x: "[Release]\nVersion=1.1\n\n[dl-1.0.iso]\nSHA512=%s\n\n[dl.iso]\nSHA512=%s\n"
       % (up(o("SHA-512")), up(d("SHA-512"))), algorithm="SHA-512", said=True)
layout("TOML tables of files",
       lambda d, o, x: '[[files]]\nname = "dl-1.0.iso"\nsha256 = "%s"\n\n[[files]]\nname = "dl.iso"\n'
       'sha256 = "%s"\n' % (o("SHA-256"), d("SHA-256")), tied=None, algorithm="SHA-256")
layout("a TOML table named by the file",
       lambda d, o, x: '["dl.iso"]\nsha256 = "%s"\nsize = 6151\n\n["dl-1.0.iso"]\nsha256 = "%s"\n'
       % (d("SHA-256"), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("an XML feed with a checksum element",
       lambda d, o, x: '<item>\n  <title>dl 1.1</title>\n  <enclosure url="https://example.org/dl.iso" length="6151"/>\n'
       '  <checksum type="sha256">%s</checksum>\n</item>\n<item>\n  <title>dl 1.0</title>\n'
       '  <enclosure url="https://example.org/dl-1.0.iso" length="5003"/>\n'
       '  <checksum type="sha256">%s</checksum>\n</item>\n' % (d("SHA-256"), o("SHA-256")),
       tied=None, algorithm="SHA-256")
layout("a Sparkle appcast: an EdDSA signature beside the length, no digest",
       lambda d, o, x: '<enclosure url="https://example.org/dl.iso" sparkle:version="1.1"\n'
       '  sparkle:edSignature="%s" length="6151" type="application/octet-stream"/>\n'
       % base64.b64encode(bytes(64)).decode(), expect="nodigest|unchecked", tied=None, lines=None)

# Tables copied in every shape.
layout("a table with TABs and a size column",
       lambda d, o, x: "File\tSize\tSHA-256\ndl-1.0.iso\t5003\t%s\ndl.iso\t6151\t%s\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
# A name cell is the file's name whole, blanks and all: "my dl.iso" is not dl.iso.
layout("a table with TABs, a name with a space",
       lambda d, o, x: "name\tsha256\ndl-1.0.iso\t%s\nmy dl.iso\t%s\n" % (o("SHA-256"), d("SHA-256")),
       subject="my dl.iso", tied="my dl.iso", algorithm="SHA-256")
layout("a Markdown table, a name with a space",
       lambda d, o, x: "| name | sha256 |\n|---|---|\n| dl-1.0.iso | %s |\n| my dl.iso | %s |\n"
       % (o("SHA-256"), d("SHA-256")), subject="my dl.iso", tied="my dl.iso", algorithm="SHA-256")
layout("a Markdown table, a name with a space in a code span",
       lambda d, o, x: "| File | MD5 | SHA-1 |\n|:--|:--|:--|\n| `dl-1.0.iso` | %s | %s |\n"
       "| `my dl.iso` | %s | %s |\n" % (o("MD5"), o("SHA-1"), d("MD5"), d("SHA-1")),
       subject="my dl.iso", tied="my dl.iso")
layout("an aligned table, a name with a space",
       lambda d, o, x: "File        SHA-256\ndl-1.0.iso  %s\nmy dl.iso   %s\n" % (o("SHA-256"), d("SHA-256")),
       subject="my dl.iso", tied="my dl.iso", algorithm="SHA-256")
# A row's digests before its name are all the row's: the second is no part of a name.
layout("a table with TABs, the digests before the names",
       lambda d, o, x: "SHA1\tMD5\tFile\n%s\t%s\tdl-1.0.iso\n%s\t%s\tdl.iso\n"
       % (o("SHA-1"), o("MD5"), d("SHA-1"), d("MD5")))
layout("a table with TABs: a SHA-256, the name, then the size",
       lambda d, o, x: "SHA-256\tFile\tSize\n%s\tdl-1.0.iso\t5003\n%s\tdl.iso\t6151\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
# A size after the name, with its unit, is no part of the name.
layout("a GNU list with the size in bytes after the name",
       lambda d, o, x: "%s  dl-1.0.iso  5003 bytes\n%s  dl.iso  6151 bytes\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True)
layout("a list with a TAB and the size in KiB after the name",
       lambda d, o, x: "%s\tdl-1.0.iso\t4.9 KiB\n%s\tdl.iso\t6.0 KiB\n" % (o("SHA-1"), d("SHA-1")),
       algorithm="SHA-1", said=True)
# A name with a blank on a line of its own may be read by its last word: those records are the
# file's still, so the older release's does not stand for it.
layout("a table copied one cell per line, a name with a space",
       lambda d, o, x: "File\nSHA-256\ndl-1.0.iso\n%s\nmy dl.iso\n%s\n" % (o("SHA-256"), d("SHA-256")),
       subject="my dl.iso", tied=None, algorithm="SHA-256")
layout("a block under a name with a space, labelled",
       lambda d, o, x: "my dl.iso\nSHA-256: %s\n\ndl-1.0.iso\nSHA-256: %s\n" % (d("SHA-256"), o("SHA-256")),
       subject="my dl.iso", tied=None, algorithm="SHA-256")
# A URL's last part names the file with its escapes undone.
layout("URLs before their digests, a name with an escaped space",
       lambda d, o, x: "https://example.org/rel/dl-1.0.iso %s\nhttps://example.org/rel/my%%20dl.iso %s\n"
       % (o("SHA-256"), d("SHA-256")), subject="my dl.iso", tied=None,
       algorithm="SHA-256")
layout("a GNU list of URLs, a name with an escaped blank",
       lambda d, o, x: "%s  https://example.org/dl-1.0.iso\n%s  https://example.org/my%%20dl.iso\n"
       % (o("SHA-1"), d("SHA-1")), subject="my dl.iso", tied=None, algorithm="SHA-1")
layout("a Markdown link to a name with an escaped space, its digest after",
       lambda d, o, x: "- [dl-1.0.iso](https://example.org/dl-1.0.iso): `%s`\n"
       "- [my dl.iso](https://example.org/my%%20dl.iso): `%s`\n" % (o("SHA-256"), d("SHA-256")),
       subject="my dl.iso", tied=None, algorithm="SHA-256")
# An aligned cell that runs over the row's digests is no name: the name is its word.
layout("an aligned table of MD5 and SHA-256, the names last",
       lambda d, o, x: "MD5  SHA256  Name\n%s  %s  dl-1.0.iso\n%s  %s  dl.iso\n"
       % (o("MD5"), o("SHA-256"), d("MD5"), d("SHA-256")))
layout("an aligned table of SHA-1, the size, then a name with a space",
       lambda d, o, x: "SHA1  Size  File\n%s  5003  dl-1.0.iso\n%s  6151  my dl.iso\n"
       % (o("SHA-1"), d("SHA-1")), subject="my dl.iso", tied=None, algorithm="SHA-1")
# A numbered list's marker is no part of the name before the colon.
layout("a numbered list, each name and its digest after a colon",
       lambda d, o, x: "1. dl-1.0.iso: %s\n2. dl.iso: %s\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True)
layout("a numbered list with parentheses, SHA-512s",
       lambda d, o, x: "Checksums:\n\n1) dl.iso: %s\n2) dl-1.0.iso: %s\n" % (d("SHA-512"), o("SHA-512")),
       algorithm="SHA-512", said=True)
# A comment after the digest naming a file names it without its mark.
layout("a shell script's variables, each file named in a comment",
       lambda d, o, x: "DL_OLD_SHA256=%s  # dl-1.0.iso\nDL_SHA256=%s  # dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256", said=True)
layout("a C header's digests, each file named in a comment",
       lambda d, o, x: '#define DL_OLD_SHA1 "%s" // dl-1.0.iso\n#define DL_SHA1 "%s" // dl.iso\n'
       % (o("SHA-1"), d("SHA-1")), algorithm="SHA-1", said=True)
# In a sentence of several digests, each name follows its digest.
layout("a sentence giving two files' digests, each name after its digest",
       lambda d, o, x: "SHA-256 %s for dl.iso, and %s for dl-1.0.iso.\n" % (d("SHA-256"), o("SHA-256")),
       algorithm="SHA-256", said=True)
layout("a line of MD5s, each followed by its file in parentheses",
       lambda d, o, x: "MD5: %s (dl-1.0.iso), %s (dl.iso)\n" % (o("MD5"), d("MD5")),
       algorithm="MD5", said=True)
layout("a table with a SHA-256 and a SHA3-256 column",
       lambda d, o, x: "File\tSHA-256\tSHA3-256\ndl.iso\t%s\t%s\ndl-1.0.iso\t%s\t%s\n"
       % (d("SHA-256"), d("SHA3-256"), o("SHA-256"), o("SHA3-256")))
layout("a table whose SHA3-256 column is the older release's",
       lambda d, o, x: "File\tSHA-256\tSHA3-256\ndl.iso\t%s\t%s\n" % (d("SHA-256"), o("SHA3-256")),
       expect="mismatch")
layout("a table copied one cell per line",
       lambda d, o, x: "File\nSize\nSHA-256\ndl-1.0.iso\n5003\n%s\ndl.iso\n6151\n%s\n"
       % (o("SHA-256"), d("SHA-256")), tied=None, algorithm="SHA-256")
layout("a table copied one cell per line, the digest first",
       lambda d, o, x: "SHA-256\nFile\n%s\ndl.iso\n%s\ndl-1.0.iso\n" % (d("SHA-256"), o("SHA-256")),
       tied=None, algorithm="SHA-256")
layout("a Markdown table with MD5 and SHA-256 columns",
       lambda d, o, x: "| File | MD5 | SHA-256 |\n|:-----|:---:|--------:|\n| dl-1.0.iso | %s | %s |\n"
       "| dl.iso | %s | %s |\n" % (o("MD5"), o("SHA-256"), d("MD5"), d("SHA-256")))
layout("a Markdown table with the names in code spans",
       lambda d, o, x: "| Asset | SHA-512 |\n| --- | --- |\n| `dl.iso` | `%s` |\n| `dl-1.0.iso` | `%s` |\n"
       % (d("SHA-512"), o("SHA-512")), algorithm="SHA-512")
layout("a table aligned with spaces",
       lambda d, o, x: "NAME          SIZE  SHA1\ndl-1.0.iso    5003  %s\ndl.iso        6151  %s\n"
       % (o("SHA-1"), d("SHA-1")), algorithm="SHA-1")
layout("an HTML table's source",
       lambda d, o, x: "<table>\n<tr><th>File</th><th>SHA-256</th></tr>\n"
       "<tr><td>dl-1.0.iso</td><td>%s</td></tr>\n<tr><td>dl.iso</td><td>%s</td></tr>\n</table>\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("an HTML table over several lines",
       lambda d, o, x: "<tr>\n  <td><a href=\"dl.iso\">dl.iso</a></td>\n  <td>6151</td>\n"
       "  <td>%s</td>\n</tr>\n<tr>\n  <td><a href=\"dl-1.0.iso\">dl-1.0.iso</a></td>\n"
       "  <td>5003</td>\n  <td>%s</td>\n</tr>\n" % (d("SHA-256"), o("SHA-256")), tied=None,
       algorithm="SHA-256")
layout("a reStructuredText grid table",
       lambda d, o, x: "+------------+------------------------------------------+\n"
       "| File       | SHA-1                                    |\n"
       "+============+==========================================+\n"
       "| dl-1.0.iso | %s |\n+------------+------------------------------------------+\n"
       "| dl.iso     | %s |\n+------------+------------------------------------------+\n"
       % (o("SHA-1"), d("SHA-1")), algorithm="SHA-1")
# A list table's row is an item of "* " and its cells below it, each "- ".
layout("a reStructuredText list table",
       lambda d, o, x: ".. list-table::\n   :header-rows: 1\n\n   * - File\n     - SHA-256\n"
       "   * - dl-1.0.iso\n     - %s\n   * - dl.iso\n     - %s\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("a reStructuredText list table with MD5 and SHA-1 cells",
       lambda d, o, x: ".. list-table:: Downloads\n   :header-rows: 1\n\n   * - File\n     - MD5\n"
       "     - SHA-1\n   * - ``dl.iso``\n     - %s\n     - %s\n   * - ``dl-1.0.iso``\n"
       "     - %s\n     - %s\n" % (d("MD5"), d("SHA-1"), o("MD5"), o("SHA-1")))
layout("a Markdown list of files, each digest in a nested item",
       lambda d, o, x: "* **dl-1.0.iso**\n  - SHA-256: `%s`\n* **dl.iso**\n  - SHA-256: `%s`\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256", said=True)
layout("an AsciiDoc table",
       lambda d, o, x: '[cols="1,3"]\n|===\n|File |SHA-256\n\n|dl.iso\n|%s\n\n|dl-1.0.iso\n|%s\n|===\n'
       % (d("SHA-256"), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("a CSV with a header",
       lambda d, o, x: "filename,size,sha256\ndl-1.0.iso,5003,%s\ndl.iso,6151,%s\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("a CSV with quoted names holding commas",
       lambda d, o, x: '"sha256","name"\n"%s","dl, old.iso"\n"%s","dl.iso"\n'
       % (o("SHA-256"), d("SHA-256")), old=True, algorithm="SHA-256")
layout("a MediaWiki table",
       lambda d, o, x: '{| class="wikitable"\n! File !! SHA-256\n|-\n| dl-1.0.iso || %s\n|-\n'
       '| dl.iso || %s\n|}\n' % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("a table of two releases side by side",
       lambda d, o, x: "\t1.0\t1.1\nFile\tdl-1.0.iso\tdl.iso\nSHA-256\t%s\t%s\n"
       % (o("SHA-256"), d("SHA-256")), lines=[3], tied=None, algorithm="SHA-256")
layout("a table with a BLAKE3 column and a SHA-256 column",
       lambda d, o, x: "File | SHA-256 | BLAKE3\ndl.iso | %s | %s\ndl-1.0.iso | %s | %s\n"
       % (d("SHA-256"), d("BLAKE3"), o("SHA-256"), o("BLAKE3")))

# --- Announcements, mails and wikis ------------------------------------------------------------

layout("an announcement's SHA-512 and BLAKE2b pair",
       lambda d, o, x: "dl 1.1 is out.\n\nSHA-512: %s\nBLAKE2b: %s\n\nThanks to everyone who helped.\n"
       % (d("SHA-512"), d("BLAKE2b-512")), tied=None)
layout("an announcement whose BLAKE2b is the older release's",
       lambda d, o, x: "dl.iso\nSHA-512: %s\nBLAKE2b: %s\n" % (d("SHA-512"), o("BLAKE2b-512")),
       expect="mismatch", tied=None, lines=[2, 3])
layout("two versions' digests in one paragraph",
       lambda d, o, x: "Downloads: dl.iso (1.1, SHA-256 %s) and dl-1.0.iso (1.0, SHA-256 %s).\n"
       % (d("SHA-256"), o("SHA-256")), algorithm="SHA-256")
layout("a mail announcing the release, the older one's digests quoted below",
       lambda d, o, x: "From: dl maintainers <release@example.org>\nSubject: [ANNOUNCE] dl 1.1\n\n"
       "dl 1.1 is available:\n\n  https://example.org/dl.iso\n  sha256: %s\n\nOn 2026-06-01 you wrote:\n"
       "> dl 1.0 is available:\n>\n>   https://example.org/dl-1.0.iso\n>   sha256: %s\n"
       % (d("SHA-256"), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("a quoted GNU list in a reply",
       lambda d, o, x: "Here are the sums:\n\n> %s  dl-1.0.iso\n> %s  dl.iso\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("a commit id beside the digest",
       lambda d, o, x: "Tag v1.1 (commit %s)\n\nSHA-256 (dl.iso) = %s\n" % (COMMIT, d("SHA-256")),
       algorithm="SHA-256", said=True)
layout("only a commit id",
       lambda d, o, x: "Built from commit %s of the main branch.\n" % COMMIT,
       expect="unchecked|nodigest", tied=None, lines=None)
layout("a key fingerprint with 0x beside an MD5",
       lambda d, o, x: "Signed with key 0x%s\nMD5 (dl.iso) = %s\n" % (FINGERPRINT, d("MD5")),
       algorithm="MD5", said=True)
layout("a key fingerprint in groups beside a SHA-1",
       lambda d, o, x: "Key fingerprint = %s\n\nSHA-1 of dl.iso: %s\n" % (groups(FINGERPRINT, 4),
                                                                         d("SHA-1")),
       algorithm="SHA-1")
layout("a torrent's info hash beside a SHA-256",
       lambda d, o, x: "Torrent info hash: %s\nSHA-256: %s\n" % (BTIH, d("SHA-256")), tied="",
       algorithm="SHA-256")
layout("only a torrent's info hash",
       lambda d, o, x: "magnet:?xt=urn:btih:%s&dn=dl.iso\n" % BTIH, expect="unchecked|nodigest",
       tied=None, lines=None)
layout("an S3 ETag beside a SHA-256 header",
       lambda d, o, x: 'ETag: "%s"\nx-amz-meta-sha256: %s\nContent-Length: 6151\n' % (ETAG, d("SHA-256")),
       tied=None, algorithm="SHA-256")
layout("only an S3 ETag of a multipart upload",
       lambda d, o, x: 'Key: releases/dl.iso\nETag: "%s"\nSize: 6151\n' % ETAG,
       expect="unchecked|nodigest", tied=None, lines=None)
layout("a build's UUID beside an MD5",
       lambda d, o, x: "Build %s\nmd5sum: %s  dl.iso\n" % (UUID, d("MD5")), algorithm="MD5")
layout("only a UUID in hex",
       lambda d, o, x: "Build id: %s\n" % UUID.replace("-", ""), expect="unchecked|nodigest",
       tied=None, lines=None)
layout("a Docker image's digest and its layer's beside the file's",
       lambda d, o, x: "Image: example/dl@sha256:%s\nArtifact dl.iso sha256: %s\n"
       % (x("SHA-256", 11), d("SHA-256")), algorithm="SHA-256")
layout("a wiki page's download section",
       lambda d, o, x: "== Download ==\n* [https://example.org/dl.iso dl.iso] (6 KB)\n"
       "** SHA-256: <code>%s</code>\n* [https://example.org/dl-1.0.iso dl-1.0.iso] (5 KB, old)\n"
       "** SHA-256: <code>%s</code>\n" % (d("SHA-256"), o("SHA-256")), tied=None,
       algorithm="SHA-256")
layout("a block under a heading naming the file",
       lambda d, o, x: "### dl.iso\n\nMD5: %s\nSHA-1: %s\nSHA-256: %s\n\n### dl-1.0.iso\n\n"
       "MD5: %s\nSHA-1: %s\nSHA-256: %s\n"
       % (d("MD5"), d("SHA-1"), d("SHA-256"), o("MD5"), o("SHA-1"), o("SHA-256")), tied=None)
layout("a forum post: the digest in a sentence",
       lambda d, o, x: "I downloaded dl.iso and sha256sum says %s, is that right?\n" % d("SHA-256"),
       algorithm="SHA-256")
layout("Apache's .sha512 in gpg's older layout",
       lambda d, o, x: "dl-1.1.tar.gz: %s\n               %s\n"
       % (groups(up(d("SHA-512"))[:64], 8), groups(up(d("SHA-512"))[64:], 8)),
       subject="dl-1.1.tar.gz", lines=[1], algorithm="SHA-512")
layout("a renamed download: the list names it without the browser's suffix",
       lambda d, o, x: "%s  dl.iso\n" % d("SHA-256"), chosen="dl(1).iso", algorithm="SHA-256")
layout("a renamed download beside the older release",
       lambda d, o, x: "%s  dl-1.0.iso\n%s  dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       chosen="dl(1).iso", algorithm="SHA-256",
       overrides={"old": {"expect": "match", "tied": "dl-1.0.iso", "lines": [1]}})
layout("the release notes' digests of several files, no names in the lines",
       lambda d, o, x: "dl.iso\n%s\n\nnotes.txt\n%s\n\ndl-1.0.iso\n%s\n"
       % (d("SHA-256"), x("SHA-256", 2), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("a bare digest with nothing else",
       lambda d, o, x: d("SHA-256") + "\n", tied="", algorithm="SHA-256", said=True)
layout("a bare BLAKE3 digest after its command",
       lambda d, o, x: "$ b3sum --no-names dl.iso\n%s\n" % d("BLAKE3"), tied=None,
       algorithm="BLAKE3")


# --- Build files, installers and package managers' manifests ---------------------------------

layout("a Dockerfile's ADD --checksum",
       lambda d, o, x: "FROM debian:12\nADD --checksum=sha256:%s https://example.org/dl.iso /tmp/dl.iso\n"
       % d("SHA-256"), algorithm="SHA-256")
layout("a README's pipe into sha256sum -c",
       lambda d, o, x: "curl -LO https://example.org/dl.iso\necho \"%s  dl.iso\" | sha256sum -c -\n"
       % d("SHA-256"), algorithm="SHA-256")
layout("an Ansible get_url task",
       lambda d, o, x: "- name: fetch dl\n  ansible.builtin.get_url:\n    url: https://example.org/dl.iso\n"
       "    dest: /opt/dl.iso\n    checksum: \"sha256:%s\"\n" % d("SHA-256"), tied=None,
       algorithm="SHA-256")
layout("a Bazel http_file",
       lambda d, o, x: 'http_file(\n    name = "dl",\n    urls = ["https://example.org/dl.iso"],\n'
       '    sha256 = "%s",\n)\n' % d("SHA-256"), tied=None, algorithm="SHA-256")
layout("a Bazel http_archive with an integrity",
       lambda d, o, x: 'http_archive(\n    name = "dl",\n    integrity = "sha384-%s",\n'
       '    urls = ["https://example.org/dl-1.1.tar.gz"],\n)\n' % b64(d("SHA-384")),
       subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-384")
layout("CMake's URL_HASH",
       lambda d, o, x: "ExternalProject_Add(dl\n  URL https://example.org/dl-1.1.tar.gz\n"
       "  URL_HASH SHA512=%s\n)\n" % d("SHA-512"), subject="dl-1.1.tar.gz", tied=None,
       algorithm="SHA-512")
layout("a Meson wrap file",
       lambda d, o, x: "[wrap-file]\ndirectory = dl-1.1\nsource_url = https://example.org/dl-1.1.tar.gz\n"
       "source_filename = dl-1.1.tar.gz\nsource_hash = %s\n" % d("SHA-256"), subject="dl-1.1.tar.gz",
       tied=None, algorithm="SHA-256")
layout("a vcpkg portfile",
       lambda d, o, x: 'vcpkg_download_distfile(ARCHIVE\n    URLS "https://example.org/dl-1.1.tar.gz"\n'
       '    FILENAME "dl-1.1.tar.gz"\n    SHA512 %s\n)\n' % d("SHA-512"), subject="dl-1.1.tar.gz",
       tied=None, algorithm="SHA-512")
layout("a Chocolatey install script: the algorithm after the digest",
       lambda d, o, x: "$packageArgs = @{\n  url64bit       = 'https://example.org/dl.iso'\n"
       "  checksum64     = '%s'\n  checksumType64 = 'sha256'\n}\n" % up(d("SHA-256")), tied=None,
       algorithm="SHA-256")
layout("a Scoop manifest",
       lambda d, o, x: json.dumps({"version": "1.1", "url": "https://example.org/dl.iso",
                                   "hash": d("SHA-256")}, indent=4) + "\n", tied=None,
       algorithm="SHA-256")
layout("a Scoop manifest with a tagged SHA-512 for each architecture",
       lambda d, o, x: json.dumps({"architecture": {
           "64bit": {"url": "https://example.org/dl.iso", "hash": "sha512:" + d("SHA-512")},
           "32bit": {"url": "https://example.org/dl-x86.iso", "hash": "sha512:" + x("SHA-512", 2)}}},
           indent=4) + "\n", tied=None, algorithm="SHA-512")
layout("a winget manifest",
       lambda d, o, x: "Installers:\n- Architecture: x64\n  InstallerUrl: https://example.org/dl.iso\n"
       "  InstallerSha256: %s\n- Architecture: arm64\n  InstallerUrl: https://example.org/dl-arm64.iso\n"
       "  InstallerSha256: %s\n" % (up(d("SHA-256")), up(x("SHA-256", 2))), tied=None,
       algorithm="SHA-256")
layout("a Flatpak manifest's sources",
       lambda d, o, x: "sources:\n  - type: archive\n    url: https://example.org/dl-1.1.tar.gz\n"
       "    sha256: %s\n  - type: file\n    path: dl.desktop\n" % d("SHA-256"),
       subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("a Gemfile.lock's CHECKSUMS",
       lambda d, o, x: "CHECKSUMS\n  dl (1.1) sha256=%s\n  rake (13.0) sha256=%s\n"
       % (d("SHA-256"), x("SHA-256", 2)), subject="dl-1.1.gem", tied=None, algorithm="SHA-256")
layout("a poetry.lock's files, each with its hash",
       lambda d, o, x: '[[package]]\nname = "dl"\nversion = "1.1"\nfiles = [\n'
       '    {file = "dl-1.0.tar.gz", hash = "sha256:%s"},\n'
       '    {file = "dl-1.1.tar.gz", hash = "sha256:%s"},\n]\n' % (o("SHA-256"), d("SHA-256")),
       subject="dl-1.1.tar.gz", algorithm="SHA-256")
layout("a Pipfile.lock: any of a package's hashes",
       lambda d, o, x: json.dumps({"default": {"dl": {"hashes": ["sha256:" + x("SHA-256", 2),
                                                                "sha256:" + d("SHA-256")],
                                                     "version": "==1.1"}}}, indent=4) + "\n",
       subject="dl-1.1-py3-none-any.whl", tied=None, algorithm="SHA-256")
layout("a uv.lock's sdist and wheels",
       lambda d, o, x: '[[package]]\nname = "dl"\nversion = "1.1"\n'
       'sdist = { url = "https://files.example.org/dl-1.1.tar.gz", hash = "sha256:%s", size = 6151 }\n'
       'wheels = [\n    { url = "https://files.example.org/dl-1.1-py3-none-any.whl", hash = "sha256:%s", size = 4000 },\n]\n'
       % (d("SHA-256"), x("SHA-256", 2)), subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("a NuGet packages.lock.json: a Base64 SHA-512",
       lambda d, o, x: json.dumps({"version": 1, "dependencies": {"net8.0": {"Dl": {
           "type": "Direct", "requested": "[1.1.0, )", "resolved": "1.1.0",
           "contentHash": b64(d("SHA-512"))}}}}, indent=2) + "\n", subject="dl.1.1.0.nupkg",
       tied=None, expect="match|unchecked")
layout("a pubspec.lock",
       lambda d, o, x: 'packages:\n  dl:\n    dependency: "direct main"\n    description:\n'
       '      name: dl\n      sha256: "%s"\n      url: "https://pub.dev"\n    source: hosted\n'
       '    version: "1.1.0"\n' % d("SHA-256"), subject="dl-1.1.0.tar.gz", tied=None,
       algorithm="SHA-256")
layout("a Julia Artifacts.toml: a tree id and a download's sha256",
       lambda d, o, x: '[dl]\ngit-tree-sha1 = "%s"\n\n    [[dl.download]]\n    sha256 = "%s"\n'
       '    url = "https://example.org/dl-1.1.tar.gz"\n' % (COMMIT, d("SHA-256")),
       subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("a Package.resolved: only revisions",
       lambda d, o, x: '{\n  "pins" : [\n    {\n      "identity" : "dl",\n      "location" : '
       '"https://example.org/dl.git",\n      "state" : {\n        "revision" : "%s",\n'
       '        "version" : "1.1.0"\n      }\n    }\n  ]\n}\n' % COMMIT, subject="dl-1.1.0.zip",
       expect="unchecked|nodigest", tied=None, lines=None)
layout("a composer.lock dist: a commit reference beside the zip's shasum",
       lambda d, o, x: json.dumps({"packages": [{"name": "example/dl", "version": "1.1.0", "dist": {
           "type": "zip", "url": "https://example.org/dl-1.1.0.zip", "reference": COMMIT,
           "shasum": d("SHA-1")}}]}, indent=4) + "\n", subject="dl-1.1.0.zip", tied=None,
       algorithm="SHA-1")

# --- Software bills of materials, provenance and download descriptions ------------------------

layout("an SPDX document's file checksums",
       lambda d, o, x: json.dumps({"files": [
           {"fileName": "./dl-1.0.iso", "SPDXID": "SPDXRef-File-1", "checksums": [
               {"algorithm": "SHA1", "checksumValue": o("SHA-1")},
               {"algorithm": "SHA256", "checksumValue": o("SHA-256")}]},
           {"fileName": "./dl.iso", "SPDXID": "SPDXRef-File-2", "checksums": [
               {"algorithm": "SHA1", "checksumValue": d("SHA-1")},
               {"algorithm": "SHA256", "checksumValue": d("SHA-256")}]}]}, indent=2) + "\n",
       tied=None)
layout("a CycloneDX component's hashes",
       lambda d, o, x: json.dumps({"components": [{"type": "file", "name": "dl.iso", "hashes": [
           {"alg": "SHA-256", "content": d("SHA-256")}, {"alg": "SHA-512", "content": d("SHA-512")},
           {"alg": "BLAKE3", "content": d("BLAKE3")}]}]}, indent=2) + "\n", tied=None)
layout("an in-toto statement's subjects",
       lambda d, o, x: json.dumps({"_type": "https://in-toto.io/Statement/v1", "subject": [
           {"name": "dl-1.0.iso", "digest": {"sha256": o("SHA-256")}},
           {"name": "dl.iso", "digest": {"sha256": d("SHA-256")}}],
           "predicateType": "https://slsa.dev/provenance/v1"}) + "\n", algorithm="SHA-256")
layout("a Metalink: the file's hashes, its pieces' set aside",
       lambda d, o, x: '<?xml version="1.0" encoding="UTF-8"?>\n'
       '<metalink xmlns="urn:ietf:params:xml:ns:metalink">\n  <file name="dl.iso">\n'
       '    <size>6151</size>\n    <hash type="sha-256">%s</hash>\n'
       '    <pieces length="4096" type="sha-1">\n      <hash>%s</hash>\n      <hash>%s</hash>\n'
       '    </pieces>\n    <url>https://example.org/dl.iso</url>\n  </file>\n</metalink>\n'
       % (d("SHA-256"), x("SHA-1", (0, 4096)), x("SHA-1", (4096, None))), tied=None,
       algorithm="SHA-256")
layout("a zsync header",
       lambda d, o, x: "zsync: 0.6.2\nFilename: dl.iso\nMTime: Fri, 01 Jan 2027 00:00:00 +0000\n"
       "Blocksize: 2048\nLength: 6151\nHash-Lengths: 1,2,4\nURL: dl.iso\nSHA-1: %s\n\n"
       % d("SHA-1"), tied=None, algorithm="SHA-1")
layout("FCIV's XML: Base64 digests in elements",
       lambda d, o, x: "<?XML version=\"1.0\"?>\n<FCIV>\n\t<FILE_ENTRY><name>dl-1.0.iso</name>"
       "<MD5>%s</MD5><SHA1>%s</SHA1></FILE_ENTRY>\n\t<FILE_ENTRY><name>dl.iso</name><MD5>%s</MD5>"
       "<SHA1>%s</SHA1></FILE_ENTRY>\n</FCIV>\n" % (b64(o("MD5")), b64(o("SHA-1")), b64(d("MD5")),
                                                   b64(d("SHA-1"))))
layout("FCIV's list with its header",
       lambda d, o, x: "//\n// File Checksum Integrity Verifier version 2.05.\n//\n%s dl-1.0.iso\n%s dl.iso\n"
       % (o("MD5"), d("MD5")), algorithm="MD5")
layout("HashCheck's .sha256 file",
       lambda d, o, x: "; Generated by HashCheck\n; https://example.org/hashcheck\n\n%s *dl-1.0.iso\n"
       "%s *dl.iso\n" % (up(o("SHA-256")), up(d("SHA-256"))), algorithm="SHA-256",
       check=["sha256sum", "-c", "{}"])
layout("macOS md5",
       lambda d, o, x: "MD5 (dl-1.0.iso) = %s\nMD5 (dl.iso) = %s\n" % (o("MD5"), d("MD5")),
       algorithm="MD5", said=True, check=["md5sum", "-c", "{}"])
layout("Solaris digest -v",
       lambda d, o, x: "sha256 (dl-1.0.iso) = %s\nsha256 (dl.iso) = %s\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("OpenBSD sha256 -q, one file a line under its name",
       lambda d, o, x: "$ sha256 -q dl.iso\n%s\n$ sha256 -q dl-1.0.iso\n%s\n" % (d("SHA-256"), o("SHA-256")),
       tied=None, algorithm="SHA-256")
layout("Fedora's CHECKSUM: a comment with the size, then the BSD line",
       lambda d, o, x: "# dl-1.0.iso: 5003 bytes\nSHA256 (dl-1.0.iso) = %s\n# dl.iso: 6151 bytes\n"
       "SHA256 (dl.iso) = %s\n" % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256", said=True,
       check=["sha256sum", "-c", "{}"])
layout("a Debian Release file's sections",
       lambda d, o, x: "Origin: Example\nSuite: stable\nMD5Sum:\n %s     6151 dl.iso\n %s     5003 dl-1.0.iso\n"
       "SHA256:\n %s     6151 dl.iso\n %s     5003 dl-1.0.iso\n"
       % (d("MD5"), o("MD5"), d("SHA-256"), o("SHA-256")))
layout("sections by algorithm, GNU lines in each",
       lambda d, o, x: "MD5:\n%s  dl.iso\n%s  dl-1.0.iso\n\nSHA-512:\n%s  dl.iso\n%s  dl-1.0.iso\n"
       % (d("MD5"), o("MD5"), d("SHA-512"), o("SHA-512")))
layout("GitLab's package files",
       lambda d, o, x: json.dumps([{"id": 1, "file_name": "dl-1.0.iso", "size": 5003, "file_md5": None,
                                    "file_sha1": o("SHA-1"), "file_sha256": o("SHA-256")},
                                   {"id": 2, "file_name": "dl.iso", "size": 6151, "file_md5": None,
                                    "file_sha1": d("SHA-1"), "file_sha256": d("SHA-256")}],
                                  indent=2) + "\n", tied=None)
layout("an Artifactory item's checksums",
       lambda d, o, x: json.dumps({"path": "/org/example/dl/1.1/dl.iso", "size": "6151",
                                   "checksums": {"sha1": d("SHA-1"), "md5": d("MD5"),
                                                 "sha256": d("SHA-256")},
                                   "originalChecksums": {"sha1": d("SHA-1"), "md5": d("MD5"),
                                                         "sha256": d("SHA-256")}},
                                  indent=2) + "\n", tied=None)
layout("JSON lines of a build log",
       lambda d, o, x: '{"event":"upload","file":"dl-1.0.iso","sha256":"%s"}\n'
       '{"event":"upload","file":"dl.iso","sha256":"%s"}\n{"event":"done"}\n'
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256")
layout("an HTML definition list",
       lambda d, o, x: "<h3>dl.iso</h3>\n<dl>\n  <dt>SHA-256</dt>\n  <dd>%s</dd>\n  <dt>SHA-512</dt>\n"
       "  <dd>%s</dd>\n</dl>\n" % (d("SHA-256"), d("SHA-512")), tied=None)
layout("a German announcement",
       lambda d, o, x: "Prüfsumme (SHA-256) für dl.iso:\n%s\n\nPrüfsumme der Vorversion dl-1.0.iso:\n%s\n"
       % (d("SHA-256"), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("a Japanese download page",
       lambda d, o, x: "ファイル: dl.iso\nサイズ: 6151 バイト\nSHA-256 ハッシュ値: %s\n" % d("SHA-256"),
       tied=None, algorithm="SHA-256")
layout("a name in UTF-8 beyond ASCII",
       lambda d, o, x: "%s  dl-1.0.iso\n%s  Ünïcødé dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       subject="Ünïcødé dl.iso", tied="Ünïcødé dl.iso", algorithm="SHA-256", said=True)
layout("a BSD line of a name with brackets and parentheses",
       lambda d, o, x: "SHA256 (dl (final) [x64].iso) = %s\nSHA256 (dl-1.0.iso) = %s\n"
       % (d("SHA-256"), o("SHA-256")), subject="dl (final) [x64].iso", tied="dl (final) [x64].iso",
       algorithm="SHA-256", said=True)
layout("a list that starts with a byte-order mark, trailing blanks on its lines",
       lambda d, o, x: "\ufeff%s  dl-1.0.iso  \n%s  dl.iso\t\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("a list with old Mac line ends",
       lambda d, o, x: "%s  dl-1.0.iso\r%s  dl.iso\r" % (o("SHA-1"), d("SHA-1")), tied=None,
       lines=None, algorithm="SHA-1")
layout("a Kubernetes-style table of binaries",
       lambda d, o, x: "filename | sha512 hash\n-------- | -----------\n[dl-1.0.iso](https://example.org/dl-1.0.iso) | `%s`\n"
       "[dl.iso](https://example.org/dl.iso) | `%s`\n" % (o("SHA-512"), d("SHA-512")),
       algorithm="SHA-512")
layout("a python.org-like table with an MD5 Sum column",
       lambda d, o, x: "Version\tOperating System\tDescription\tMD5 Sum\tFile Size\tGPG\n"
       "dl.iso\tLinux\tfor 1.1\t%s\t6151\tSIG\ndl-1.0.iso\tLinux\tfor 1.0\t%s\t5003\tSIG\n"
       % (d("MD5"), o("MD5")), algorithm="MD5")


# --- Pages, mails and sessions copied as they show --------------------------------------------

layout("a release page copied as text, each asset's digest under its name",
       lambda d, o, x: "Assets 3\ndl-1.0.iso\nsha256:%s\n4.9 KB\n2 days ago\ndl.iso\nsha256:%s\n6 KB\n"
       "2 days ago\nSource code (tar.gz)\n" % (o("SHA-256"), d("SHA-256")), tied=None,
       algorithm="SHA-256")
layout("a GNU line wrapped by a mail at 72 columns",
       lambda d, o, x: "%s\n%s  dl.iso\n" % (d("SHA-512")[:72], d("SHA-512")[72:]), lines=[1, 2],
       tied=None, algorithm="SHA-512")
layout("a quoted-printable mail's soft line break in a digest",
       lambda d, o, x: "Content-Transfer-Encoding: quoted-printable\n\nSHA-512 (dl.iso) =3D %s=\n%s\n"
       % (d("SHA-512")[:60], d("SHA-512")[60:]), lines=[3, 4], tied=None, algorithm="SHA-512")
layout("certutil -hashfile",
       lambda d, o, x: "SHA256 hash of dl.iso:\r\n%s\r\nCertUtil: -hashfile command completed successfully.\r\n"
       % d("SHA-256"), tied=None, algorithm="SHA-256")
layout("Get-FileHash's table of two files",
       lambda d, o, x: "\r\nAlgorithm       Hash                                                                   Path\r\n"
       "---------       ----                                                                   ----\r\n"
       "SHA256          %s       C:\\Users\\me\\Downloads\\dl-1.0.iso\r\n"
       "SHA256          %s       C:\\Users\\me\\Downloads\\dl.iso\r\n"
       % (up(o("SHA-256")), up(d("SHA-256"))), tied="C:\\Users\\me\\Downloads\\dl.iso",
       algorithm="SHA-256")
layout("a digest file's name above its digest",
       lambda d, o, x: "dl.iso.sha256\n%s\n" % d("SHA-256"), tied=None, algorithm="SHA-256")
layout("a URL before its digest",
       lambda d, o, x: "https://example.org/releases/1.0/dl-1.0.iso sha256=%s\n"
       "https://example.org/releases/1.1/dl.iso sha256=%s\n" % (o("SHA-256"), d("SHA-256")),
       tied=None, algorithm="SHA-256")
layout("a link to the sums file beside the digest",
       lambda d, o, x: "Download dl.iso (SHA-256: %s, or see https://example.org/dl.iso.sha256)\n"
       % d("SHA-256"), tied=None, algorithm="SHA-256")
layout("a data attribute holding the digest",
       lambda d, o, x: '<a class="download" href="/dl.iso" data-sha256="%s">dl.iso</a>\n'
       '<a class="download" href="/dl-1.0.iso" data-sha256="%s">dl-1.0.iso</a>\n'
       % (d("SHA-256"), o("SHA-256")), tied=None, algorithm="SHA-256")
layout("a go-getter URL's checksum query",
       lambda d, o, x: "source = \"https://example.org/dl.iso?checksum=sha256:%s\"\n" % d("SHA-256"),
       tied=None, algorithm="SHA-256")
layout("a pip link's #md5= fragment",
       lambda d, o, x: "https://files.example.org/dl-1.0.tar.gz#md5=%s\n"
       "https://files.example.org/dl-1.1.tar.gz#md5=%s\n" % (o("MD5"), d("MD5")),
       subject="dl-1.1.tar.gz", algorithm="MD5")
layout("an IPFS content id beside a SHA-256",
       lambda d, o, x: "IPFS: bafybeigdyrzt5sfp7udm7hu76uh7y26nf3efuylqabf3oclgtqy55fbzdi\n"
       "SHA-256: %s\n" % d("SHA-256"), tied="", algorithm="SHA-256")
layout("docker images --digests: image ids beside the file's digest",
       lambda d, o, x: "REPOSITORY   TAG   DIGEST                                                                    IMAGE ID\n"
       "example/dl   1.1   sha256:%s   %s\n\ndl.iso extracted from the image: SHA-256 %s\n"
       % (x("SHA-256", 12), x("SHA-256", 13)[:12], d("SHA-256")), algorithm="SHA-256")
layout("a table with the file's record split over two rows",
       lambda d, o, x: "File        Algorithm  Digest\ndl-1.0.iso  SHA-256    %s\ndl.iso      SHA-256    %s\n"
       "dl.iso      SHA-512    %s\n" % (o("SHA-256"), d("SHA-256"), d("SHA-512")))
layout("a signed git tag's message with the sums",
       lambda d, o, x: "tag v1.1\nTagger: Release <release@example.org>\n\ndl 1.1\n\n%s  dl-1.0.iso\n%s  dl.iso\n"
       "-----BEGIN PGP SIGNATURE-----\n\niHUEABYIAB0WIQQ=\n=abcd\n-----END PGP SIGNATURE-----\n"
       % (o("SHA-256"), d("SHA-256")), algorithm="SHA-256", said=True)


# --- What package managers and storage services print -----------------------------------------

layout("apt-get --print-uris",
       lambda d, o, x: "'http://deb.example.org/pool/main/d/dl/dl_1.1_amd64.deb' dl_1.1_amd64.deb 6151 SHA256:%s\n"
       "'http://deb.example.org/pool/main/o/other/other_2.0_all.deb' other_2.0_all.deb 812 SHA256:%s\n"
       % (d("SHA-256"), x("SHA-256", 2)), subject="dl_1.1_amd64.deb", algorithm="SHA-256")
layout("pip hash",
       lambda d, o, x: "dl-1.1.tar.gz:\n--hash=sha256:%s\n" % d("SHA-256"), subject="dl-1.1.tar.gz",
       tied=None, algorithm="SHA-256")
layout("npm view's dist object",
       lambda d, o, x: "{\n  shasum: '%s',\n  tarball: 'https://registry.example.org/dl/-/dl-1.1.0.tgz',\n"
       "  integrity: 'sha512-%s'\n}\n" % (d("SHA-1"), b64(d("SHA-512"))), subject="dl-1.1.0.tgz",
       tied=None)
layout("go mod download -json: tree hashes, set aside",
       lambda d, o, x: json.dumps({"Path": "example.org/dl", "Version": "v1.1.0",
                                   "Zip": "/root/go/pkg/mod/cache/download/example.org/dl/@v/v1.1.0.zip",
                                   "Sum": "h1:" + b64(x("SHA-256", 14)),
                                   "GoModSum": "h1:" + b64(x("SHA-256", 15))}, indent="\t") + "\n",
       subject="v1.1.0.zip", expect="unchecked|nodigest", tied=None, lines=None)
layout("brew fetch",
       lambda d, o, x: "==> Downloading https://example.org/dl-1.1.tar.gz\n"
       "Already downloaded: /root/.cache/Homebrew/downloads/0123--dl-1.1.tar.gz\nSHA256: %s\n"
       % d("SHA-256"), subject="dl-1.1.tar.gz", tied=None, algorithm="SHA-256")
layout("Google Cloud Storage's x-goog-hash: a CRC32C and a Base64 MD5",
       lambda d, o, x: "HTTP/2 200\r\ncontent-length: 6151\r\nx-goog-hash: crc32c=%s\r\n"
       "x-goog-hash: md5=%s\r\n\r\n" % (b64(d("CRC32C")), b64(d("MD5"))), lines=[4], tied=None,
       algorithm="MD5")
layout("gsutil hash -h",
       lambda d, o, x: "Hashes [hex] for dl.iso:\n\tHash (crc32c):\t\t%s\n\tHash (md5):\t\t%s\n"
       % (d("CRC32C"), d("MD5")), tied=None, algorithm="MD5")
layout("aws s3api head-object: a multipart ETag and a Base64 SHA-256",
       lambda d, o, x: json.dumps({"ContentLength": 6151, "ETag": '"%s"' % ETAG,
                                   "ChecksumSHA256": b64(d("SHA-256")),
                                   "ContentType": "application/octet-stream"}, indent=4) + "\n",
       tied=None, algorithm="SHA-256")
layout("az storage blob show: a Base64 contentMd5",
       lambda d, o, x: json.dumps({"name": "dl.iso", "properties": {"contentLength": 6151,
                                   "contentSettings": {"contentMd5": b64(d("MD5"))},
                                   "etag": "\"0x8DC0123456789AB\""}}, indent=2) + "\n",
       tied=None, algorithm="MD5")
layout("Artifactory's response headers",
       lambda d, o, x: "X-Checksum-Sha1: %s\r\nX-Checksum-Sha256: %s\r\nX-Checksum-Md5: %s\r\n"
       "Content-Disposition: attachment; filename=\"dl.iso\"\r\n" % (d("SHA-1"), d("SHA-256"), d("MD5")),
       tied=None)
layout("Get-FileHash as a list",
       lambda d, o, x: "\r\nAlgorithm : MD5\r\nHash      : %s\r\nPath      : C:\\Users\\me\\Downloads\\dl.iso\r\n"
       "\r\nAlgorithm : MD5\r\nHash      : %s\r\nPath      : C:\\Users\\me\\Downloads\\dl-1.0.iso\r\n"
       % (up(d("MD5")), up(o("MD5"))), tied=None, algorithm="MD5")
layout("the label after the digest",
       lambda d, o, x: "dl.iso: %s (SHA-512)\ndl-1.0.iso: %s (SHA-512)\n" % (d("SHA-512"), o("SHA-512")),
       algorithm="SHA-512")
layout("a SHA-1 and a Git commit of the same length in one sentence",
       lambda d, o, x: "Release 1.1 was built from commit %s; dl.iso has SHA-1 %s.\n" % (COMMIT, d("SHA-1")),
       tied=None, algorithm="SHA-1")


# --- Whole pages, scripts and lists of other files ---------------------------------------------


def long_list(d, o, x):
    lines = ["%s  mirror/part-%03d.bin" % (x("SHA-256", 100 + n), n) for n in range(400)]
    lines[11] = "%s  dl-1.0.iso" % o("SHA-256")
    lines[236] = "%s  dl.iso" % d("SHA-256")
    return "\n".join(lines) + "\n"


layout("a list of 400 files", long_list, algorithm="SHA-256", said=True)
layout("a page whose scripts carry integrity strings of other files",
       lambda d, o, x: '<!doctype html>\n<html><head>\n<script src="app.js" integrity="sha384-%s"></script>\n'
       '<link rel="stylesheet" href="site.css" integrity="sha256-%s">\n</head><body>\n<table>\n'
       '<tr><th>File</th><th>SHA-256</th></tr>\n<tr><td>dl-1.0.iso</td><td>%s</td></tr>\n'
       '<tr><td>dl.iso</td><td>%s</td></tr>\n</table>\n</body></html>\n'
       % (b64(x("SHA-384", 18)), b64(x("SHA-256", 19)), o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("Markdown release notes, a heading for each version",
       lambda d, o, x: "## 1.1\n\n- `dl.iso`: `sha256:%s`\n\n## 1.0\n\n- `dl-1.0.iso`: `sha256:%s`\n"
       % (d("SHA-256"), o("SHA-256")), algorithm="SHA-256")
layout("buildkit's sha256: prefixed list",
       lambda d, o, x: "sha256:%s  dl-1.0.iso\nsha256:%s  dl.iso\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("a list titled SHA3-512SUMS",
       lambda d, o, x: "SHA3-512SUMS\n\n%s  dl-1.0.iso\n%s  dl.iso\n" % (o("SHA3-512"), d("SHA3-512")),
       algorithm="SHA3-512")
layout("a Dockerfile's ENV then sha256sum -c",
       lambda d, o, x: "ENV DL_VERSION=1.1\nENV DL_SHA256=%s\nRUN curl -fsSLo dl.iso https://example.org/dl.iso \\\n"
       " && echo \"$DL_SHA256  dl.iso\" | sha256sum -c -\n" % d("SHA-256"), tied=None,
       algorithm="SHA-256")
layout("a shell script's variables",
       lambda d, o, x: "#!/bin/sh\nDL_URL=\"https://example.org/dl.iso\"\nDL_SHA512=\"%s\"\n"
       "OLD_URL=\"https://example.org/dl-1.0.iso\"\nOLD_SHA512=\"%s\"\n" % (d("SHA-512"), o("SHA-512")),
       tied=None, algorithm="SHA-512")
layout("a changelog with a digest under each version, no names",
       lambda d, o, x: "## 1.1 (2027-01-01)\n\nFaster.\n\nsha256sum: %s\n\n## 1.0 (2026-06-01)\n\nFirst.\n\n"
       "sha256sum: %s\n" % (d("SHA-256"), o("SHA-256")), tied=None, old=False, algorithm="SHA-256",
       overrides={"changed": {"lines": None}})
layout("the signature's and torrent's digests beside the file's",
       lambda d, o, x: "%s  dl.iso.asc\n%s  dl.iso\n%s  dl.iso.torrent\n"
       % (x("SHA-256", 20), d("SHA-256"), x("SHA-256", 21)), algorithm="SHA-256", said=True)
layout("a digest in brackets after the name",
       lambda d, o, x: "dl.iso [sha256: %s]\ndl-1.0.iso [sha256: %s]\n" % (d("SHA-256"), o("SHA-256")),
       algorithm="SHA-256")
layout("a list of other files only",
       lambda d, o, x: "%s  dl-1.0.iso\n%s  notes.txt\n" % (o("SHA-256"), x("SHA-256", "notes.txt")),
       lines=None, tied=None, expect="mismatch",
       overrides={"old": {"expect": "match", "tied": "dl-1.0.iso", "lines": [1]}})


# --- More release APIs, and digests of other things than the file ---------------------------

layout("GoReleaser's artifacts.json",
       lambda d, o, x: json.dumps([{"name": "dl-1.0.iso", "path": "dist/dl-1.0.iso", "type": "Archive",
                                    "extra": {"Checksum": "sha256:" + o("SHA-256")}},
                                   {"name": "dl.iso", "path": "dist/dl.iso", "type": "Archive",
                                    "extra": {"Checksum": "sha256:" + d("SHA-256")}}], indent=2) + "\n",
       tied=None, algorithm="SHA-256")
layout("a release index whose shasum field holds a SHA-256",
       lambda d, o, x: json.dumps({"1.1": {"x86_64-linux": {"tarball": "https://example.org/dl.iso",
                                                            "shasum": d("SHA-256"), "size": "6151"}},
                                   "1.0": {"x86_64-linux": {"tarball": "https://example.org/dl-1.0.iso",
                                                            "shasum": o("SHA-256"), "size": "5003"}}},
                                  indent=2) + "\n", tied=None, algorithm="SHA-256")
layout("an update feed's sha256hash",
       lambda d, o, x: json.dumps({"url": "https://example.org/dl.iso", "name": "1.1",
                                   "version": COMMIT, "productVersion": "1.1",
                                   "sha256hash": d("SHA-256")}) + "\n", tied=None, algorithm="SHA-256")
layout("Eclipse p2's artifact properties",
       lambda d, o, x: "<artifact classifier='binary' id='dl.iso' version='1.1.0'>\n  <properties size='2'>\n"
       "    <property name='download.size' value='6151'/>\n"
       "    <property name='download.checksum.sha-256' value='%s'/>\n  </properties>\n</artifact>\n"
       % d("SHA-256"), tied=None, algorithm="SHA-256")
layout("F-Droid's index: the hash type in a field after the hash",
       lambda d, o, x: json.dumps({"packages": {"org.example.dl": [
           {"apkName": "dl_11.apk", "hash": d("SHA-256"), "hashType": "sha256", "versionCode": 11},
           {"apkName": "dl_10.apk", "hash": o("SHA-256"), "hashType": "sha256", "versionCode": 10}]}},
           indent=2) + "\n", subject="dl_11.apk", tied=None, algorithm="SHA-256")
layout("apksigner's certificate digests: the signer's, not the file's",
       lambda d, o, x: "Signer #1 certificate DN: CN=Example\nSigner #1 certificate SHA-256 digest: %s\n"
       "Signer #1 certificate SHA-1 digest: %s\nSigner #1 certificate MD5 digest: %s\n"
       % (x("SHA-256", 30), x("SHA-1", 30), x("MD5", 30)), subject="dl_11.apk",
       expect="unchecked|nodigest", tied=None, lines=None)
layout("a certificate's fingerprint from openssl x509",
       lambda d, o, x: "sha256 Fingerprint=%s\n" % colons(up(x("SHA-256", 31))),
       expect="unchecked|nodigest", tied=None, lines=None)
layout("an SSH host key's fingerprint",
       lambda d, o, x: "256 SHA256:%s root@build (ED25519)\n" % b64(x("SHA-256", 32)).rstrip("="),
       expect="unchecked|nodigest", tied=None, lines=None)
layout("rpm -K: a verdict, no digest",
       lambda d, o, x: "dl-1.1.x86_64.rpm: digests signatures OK\n", subject="dl-1.1.x86_64.rpm",
       expect="nodigest", tied=None, lines=None)
layout("the name, the algorithm, then the digest",
       lambda d, o, x: "dl-1.0.iso sha256 %s\ndl.iso sha256 %s\n" % (o("SHA-256"), d("SHA-256")),
       algorithm="SHA-256")
layout("the algorithm, the name, then the digest",
       lambda d, o, x: "sha512 dl.iso %s\nsha512 dl-1.0.iso %s\n" % (d("SHA-512"), o("SHA-512")),
       algorithm="SHA-512")
layout("a list naming the file twice, as ./dl.iso and dl.iso",
       lambda d, o, x: "%s  ./dl.iso\n%s  dl.iso\n%s  dl-1.0.iso\n" % (d("SHA-1"), d("SHA-1"), o("SHA-1")),
       tied=None, algorithm="SHA-1")
layout("a MD2 line, not checked: not MD5",
       lambda d, o, x: "MD2 (dl.iso) = %s\n" % x("MD5", 40), expect="unchecked", tied=None,
       lines=None)
layout("a RIPEMD-128 line, not checked: not MD5",
       lambda d, o, x: "RIPEMD-128 (dl.iso) = %s\n" % x("MD5", 41), expect="unchecked", tied=None,
       lines=None)
layout("a KangarooTwelve line, not checked: not SHA-256",
       lambda d, o, x: "KangarooTwelve (dl.iso) = %s\n" % x("SHA-256", 42), expect="unchecked", tied=None,
       lines=None)
layout("a Skein-512-512 line, not checked: not SHA-512",
       lambda d, o, x: "Skein-512-512 (dl.iso) = %s\n" % x("SHA-512", 43), expect="unchecked", tied=None,
       lines=None)
layout("a HAVAL-256/5 line, not checked: not SHA-256",
       lambda d, o, x: "HAVAL-256/5 (dl.iso) = %s\n" % x("SHA-256", 44), expect="unchecked", tied=None,
       lines=None)
layout("a SHA-256d line, not checked: not SHA-256",
       lambda d, o, x: "SHA-256d (dl.iso) = %s\n" % x("SHA-256", 45), expect="unchecked", tied=None,
       lines=None)


class Recorder:
    """Recorder gives a file's digests and remembers the ones given."""

    def __init__(self, m, which):
        self.m, self.which, self.given = m, which, []

    def __call__(self, algorithm):
        value = self.m.hx(algorithm, self.which)
        self.given.append(value)
        return value


def add(m):
    """add adds every layout to the corpus of the module m (make_corpus)."""
    for name, template, options in LAYOUTS:
        d = Recorder(m, m.SUBJECT)
        o = Recorder(m, m.OLDNAME)
        def x(algorithm, n):
            if isinstance(n, str):
                return m.hx(algorithm, n)
            if isinstance(n, tuple):
                return m.digest(algorithm, m.NEW[n[0]:n[1]])
            return m.digest(algorithm, m.stream("other file %d" % n, 1000))
        text = template(d, o, x)
        options = dict(options)
        subject = options.setdefault("subject", m.SUBJECT)
        options.setdefault("tied", subject)
        options.setdefault("old", bool(o.given))
        if "lines" not in options:
            spellings = [f(v) for v in d.given for f in (str, up, b64, b64url)]
            options["lines"] = sorted({n for n, line in enumerate(text.split("\n"), 1)
                                       if any(s in line for s in spellings)})
            if not options["lines"]:
                raise SystemExit("layouts: %s: say where the verdict rests" % name)
        lines = options.pop("lines")
        m.Case(name, text, lines, **options)
