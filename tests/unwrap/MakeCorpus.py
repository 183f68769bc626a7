# Makes the corpus of pasted texts in the folder given, with the tools people copy them from, and
# what a careful user expects of each: NAME.in is the text pasted; NAME.out the bytes "decode"
# must give, as the tool that made the text decodes it (ssh-keygen, gpg --dearmor, openssl,
# Python's parsers); NAME.note the note it must say where no bytes are right; NAME.says a part
# the note must hold; NAME.shows the text shown, in UTF-8, of text in another encoding; NAME.none
# that the text holds no Base64, and is decoded as it stands. A case's kind is its name up to the first "-".

import base64
import email
import email.charset
import email.header
import email.policy
import hashlib
import http.server
import json
import os
import plistlib
import random
import subprocess
import sys
import threading
import uuid
from email.message import EmailMessage

import jwt
import yaml

folder = sys.argv[1]
work = os.path.join(folder, "work")
os.makedirs(work, exist_ok=True)
rng = random.Random(38)
made = set()


def run(*args, stdin=None, env=None):
    return subprocess.run(args, input=stdin, capture_output=True, check=True, cwd=work,
                          env=env).stdout


def case(name, pasted, out=None, note=None, says=None, shows=None, none=False):
    assert name not in made, name
    made.add(name)
    if isinstance(pasted, str):
        pasted = pasted.encode()
    open(os.path.join(folder, name + ".in"), "wb").write(pasted)
    if out is not None:
        open(os.path.join(folder, name + ".out"), "wb").write(out if isinstance(out, bytes)
                                                               else out.encode())
    if note is not None:
        open(os.path.join(folder, name + ".note"), "w").write(note)
    if says is not None:
        open(os.path.join(folder, name + ".says"), "w").write(says)
    if shows is not None:
        open(os.path.join(folder, name + ".shows"), "wb").write(shows)
    if none:
        open(os.path.join(folder, name + ".none"), "w").close()


def b64(data):
    return base64.b64encode(data).decode()


def random_bytes(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def indented(text, by="    "):
    return "".join(by + line if line.strip() else line for line in text.splitlines(True))


def quoted(text):
    return "".join("> " + line for line in text.splitlines(True))


# --- ssh-keygen: public key lines, known_hosts, authorized_keys, the private key ---------------
keys = {}
for kind, extra in (("ed25519", []), ("rsa", ["-b", "2048"]), ("ecdsa", ["-b", "256"])):
    path = os.path.join(work, "id_" + kind)
    run("ssh-keygen", "-q", "-t", kind, *extra, "-N", "", "-C", "me@host", "-f", path)
    line = open(path + ".pub").read()
    keytype, blob = line.split()[:2]
    raw = base64.b64decode(blob)
    # The blob is what ssh-keygen fingerprints.
    fingerprint = run("ssh-keygen", "-lf", path + ".pub").decode().split()[1]
    assert fingerprint == "SHA256:" + b64(hashlib.sha256(raw).digest()).rstrip("="), kind
    keys[kind] = (keytype, blob, raw, line, path)
    case("ssh-" + kind + "-pub", line, raw)
    case("ssh-" + kind + "-pub-crlf", crlf(line), raw)

keytype, blob, raw, line, path = keys["ed25519"]
case("ssh-authorized-options", 'from="10.0.0.1",no-pty,command="/bin/true" ' + line, raw)
case("ssh-known-hosts", "example.org,192.0.2.7 " + keytype + " " + blob + "\n", raw)
hosts = os.path.join(work, "known_hosts")
open(hosts, "w").write("example.org " + keytype + " " + blob + "\n")
run("ssh-keygen", "-q", "-H", "-f", hosts)
hashed = open(hosts).read()
assert hashed.startswith("|1|")
case("ssh-known-hosts-hashed", hashed, raw)
rsa = keys["rsa"]
case("ssh-known-hosts-two", "a.example " + rsa[0] + " " + rsa[1] + "\nb.example " + line, rsa[2],
     says="1 other value not shown")
case("ssh-pub-no-comment", keytype + " " + blob, raw)
case("ssh-pub-quoted-reply", "On Monday you wrote:\n" + quoted(line), raw)
case("ssh-pub-indented", "    " + line, raw)
printed = run("ssh-keygen", "-lf", path + ".pub").decode()
case("ssh-keygen-fingerprint", printed, hashlib.sha256(raw).digest())
case("ssh-cert-authority", "@cert-authority *.example.org " + line, raw)
case("ssh-ansible-yaml", "- name: add key\n  authorized_key:\n    user: ann\n    key: \"" +
     line.strip() + "\"\n", raw)
case("ssh-in-json", json.dumps({"ssh_authorized_keys": [line.strip()]}), raw)
path384 = os.path.join(work, "id_ecdsa384")
run("ssh-keygen", "-q", "-t", "ecdsa", "-b", "384", "-N", "", "-C", "", "-f", path384)
line384 = open(path384 + ".pub").read()
raw384 = base64.b64decode(line384.split()[1])
assert run("ssh-keygen", "-lf", path384 + ".pub").decode().split()[1] == (
    "SHA256:" + b64(hashlib.sha256(raw384).digest()).rstrip("="))
case("ssh-ecdsa384-pub", line384, raw384)
private = open(path).read()
body = "".join(l for l in private.splitlines(True) if not l.startswith("-----"))
case("ssh-private-key", private, base64.b64decode(body),
     says="PEM block OPENSSH PRIVATE KEY")

# --- gpg: armored messages, keys and signatures, with their checksum lines ----------------------
home = os.path.join(work, "gnupg")
os.makedirs(home, mode=0o700)
genv = dict(os.environ, GNUPGHOME=home)
gpg = ["gpg", "--batch", "--quiet", "--pinentry-mode", "loopback", "--passphrase", ""]
run(*gpg, "--quick-gen-key", "Zelvar Test <test@example.org>", "ed25519", "sign", "never",
    env=genv)
open(os.path.join(work, "note.txt"), "w").write("a note to sign and to seal\n")


def dearmor(text):
    return run("gpg", "--dearmor", stdin=text.encode(), env=genv)


armors = {
    "message": run(*gpg[:5], "--passphrase", "zelvar", "--symmetric", "--armor", "-o", "-",
                   "note.txt", env=genv).decode(),
    "public-key": run(*gpg, "--armor", "--export", "test@example.org", env=genv).decode(),
    "signature": run(*gpg, "--armor", "--detach-sign", "-o", "-", "note.txt", env=genv).decode(),
}
for name, armor in armors.items():
    case("gpg-" + name, armor, dearmor(armor), says="checksum matches")
    case("gpg-" + name + "-crlf", crlf(armor), dearmor(armor))
case("gpg-message-quoted-reply", "Here it is:\n\n" + quoted(armors["message"]),
     dearmor(armors["message"]), says="quote marks")
clear = run(*gpg, "--clearsign", "-o", "-", "note.txt", env=genv).decode()
signature = clear[clear.index("-----BEGIN PGP SIGNATURE-----"):]
case("gpg-clearsigned", clear, dearmor(signature))
message = armors["message"]
lines = message.splitlines(True)
crc = [i for i, l in enumerate(lines) if l.startswith("=")]
if crc:
    broken = lines[:]
    broken[crc[0]] = "=AAAA\n" if lines[crc[0]] != "=AAAA\n" else "=BBBB\n"
    case("gpg-checksum-differs", "".join(broken), dearmor(message), says="checksum DIFFERS")

# --- openssl: PEM, its Base64, encrypted text ---------------------------------------------------
run("openssl", "req", "-x509", "-newkey", "ed25519", "-nodes", "-keyout", "key.pem", "-out",
    "cert.pem", "-days", "2", "-subj", "/CN=corpus")
cert = open(os.path.join(work, "cert.pem")).read()
der = run("openssl", "x509", "-in", "cert.pem", "-outform", "der")
run("openssl", "req", "-new", "-key", "key.pem", "-out", "csr.pem", "-subj", "/CN=corpus")
csr = open(os.path.join(work, "csr.pem")).read()
csrder = run("openssl", "req", "-in", "csr.pem", "-outform", "der")
keyder = run("openssl", "pkey", "-in", "key.pem", "-outform", "der")
case("openssl-cert", cert, der)
case("openssl-cert-yaml-block", "tls.crt: |\n" + indented(cert), der)
case("openssl-csr", csr, csrder)
case("openssl-key", open(os.path.join(work, "key.pem")).read(), keyder)
case("openssl-cert-json", json.dumps({"certificate": cert}), der)
case("openssl-cert-quoted-reply", quoted(cert), der)
case("openssl-cert-bom", "\ufeff" + cert, der)
case("openssl-cert-saml",
     '<ds:KeyInfo xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:X509Data>\n'
     "<ds:X509Certificate>" + "".join(cert.splitlines()[1:-1]) +
     "</ds:X509Certificate>\n</ds:X509Data></ds:KeyInfo>\n", der)
open(os.path.join(work, "blob.bin"), "wb").write(random_bytes(700))
blob700 = open(os.path.join(work, "blob.bin"), "rb").read()
enc = run("openssl", "base64", "-in", "blob.bin").decode()
assert run("openssl", "base64", "-d", stdin=enc.encode()) == blob700
case("openssl-base64", enc, blob700)
case("openssl-base64-indented", indented(enc), blob700)
case("openssl-base64-trailing-spaces", enc.replace("\n", "  \n"), blob700)
case("openssl-base64-one-line-space", run("openssl", "base64", "-A", "-in", "blob.bin").decode()
     + "   ", blob700)
sealed = run("openssl", "enc", "-aes-256-cbc", "-a", "-pbkdf2", "-pass", "pass:zelvar", "-in",
             "note.txt").decode()
sealed_raw = run("openssl", "base64", "-d", stdin=sealed.encode())
assert sealed_raw.startswith(b"Salted__")
case("openssl-enc", sealed, sealed_raw)
case("openssl-enc-in-mail-quote", "> " + sealed.strip() + "\n", sealed_raw)
rand = run("openssl", "rand", "-base64", "32").decode()
case("openssl-rand-env", "SECRET_KEY=" + rand, base64.b64decode(rand))
case("openssl-rand-export", "export SECRET_KEY=\"" + rand.strip() + "\"\n", base64.b64decode(rand))
case("openssl-rand-ini", "[server]\nhost = example.org\nsecret = " + rand, base64.b64decode(rand))
hexed = run("openssl", "rand", "-hex", "16").decode().strip()
case("noise-openssl-rand-hex", hexed, note="this is a 32-digit hex number; read as Base64 it gives "
     "24 bytes")
fingerprint = run("openssl", "x509", "-in", "cert.pem", "-noout", "-fingerprint",
                  "-sha256").decode().strip().split("=", 1)[1]
case("noise-openssl-fingerprint", fingerprint,
     note="this is a 64-digit hex number, not Base64: 31 of 95 characters are outside the "
     "alphabet")

# --- base64 from coreutils, in the layouts people paste it in ------------------------------------
text = "The quick brown fox jumps over the lazy dog, again and again.\n" * 5
open(os.path.join(work, "text.txt"), "w").write(text)
coded = run("base64", "text.txt").decode()
assert run("base64", "-d", stdin=coded.encode()).decode() == text
layouts = {
    "plain": coded,
    "crlf": crlf(coded),
    "one-line": run("base64", "-w", "0", "text.txt").decode() + "\n",
    "indented": indented(coded, "\t"),
    "trailing-spaces": coded.replace("\n", " \n"),
    "bom": "\ufeff" + coded,
    "quoted-reply": quoted(coded),
    "nested-reply": "> " + quoted(coded),
    "groups-of-four": " ".join(run("base64", "-w", "0", "text.txt").decode()[i:i + 4]
                               for i in range(0, len(coded.replace("\n", "")), 4)),
    "in-prose": "Here is the file you asked for:\n\n" + coded + "\nThanks, Ann\n",
    "fenced": "```\n" + coded + "```\n",
    "double-quotes": '"' + run("base64", "-w", "0", "text.txt").decode() + '"',
    "json-array": json.dumps([run("base64", "-w", "0", "text.txt").decode()]),
}
for name, pasted in layouts.items():
    case("base64-" + name, pasted, text)
one_line = b64(blob700)
case("base64-binary-groups", " ".join(one_line[i:i + 8] for i in range(0, len(one_line), 8)),
     blob700)
case("base64-binary-bom-crlf", "\ufeff" + crlf(run("base64", "blob.bin").decode()), blob700)
case("xml-key-element", "<entry><key>" + b64(b"not a property list") + "</key></entry>",
     "not a property list")
short = run("base64", stdin=b"user:secret").decode().strip()
case("base64-header-lines", "X-Request-Id: 42\nX-Payload: " + short + "\n", "user:secret")

# --- iconv: text in another encoding -----------------------------------------------------------
script = "Get-ChildItem -Path C:\\ -Recurse | Where-Object { $_.Length -gt 1MB }"
utf16 = run("iconv", "-f", "UTF-8", "-t", "UTF-16LE", stdin=script.encode())
command = run("base64", "-w", "0", stdin=utf16).decode()
case("iconv-powershell-encoded-command", "powershell.exe -NoProfile -EncodedCommand " + command,
     utf16, says="UTF-16LE text", shows=script.encode())
case("iconv-utf16le-alone", command, utf16, says="UTF-16LE text", shows=script.encode())
marked = run("iconv", "-f", "UTF-8", "-t", "UTF-16", stdin="Grüße aus Köln\n".encode())
case("iconv-utf16-bom", run("base64", stdin=marked).decode(), marked,
     says="UTF-16LE text, with its byte order mark",
     shows=run("iconv", "-f", "UTF-16", "-t", "UTF-8", stdin=marked))
latin = run("iconv", "-f", "UTF-8", "-t", "ISO-8859-1", stdin="Grüße aus Köln\n".encode())
case("iconv-latin1-data-url", "data:text/plain;charset=ISO-8859-1;base64," + b64(latin), latin,
     says="ISO-8859-1 text", shows=run("iconv", "-f", "ISO-8859-1", "-t", "UTF-8", stdin=latin))

# --- Python's email: parts, encoded words, folded headers --------------------------------------
png = run("base64", "-d", stdin=b"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")


def parts_of(raw):
    m = email.message_from_bytes(raw)
    return [p.get_payload(decode=True) for p in m.walk()
            if p.get("Content-Transfer-Encoding", "").lower() == "base64"]


m = EmailMessage()
m["Subject"] = "photo"
m["From"] = "a@example.org"
m.set_content("Here it is.")
m.add_attachment(png, maintype="image", subtype="png", filename="dot.png")
raw = bytes(m)
case("mail-attachment", raw, parts_of(raw)[0])
case("mail-attachment-quoted-reply", quoted(raw.decode()), parts_of(raw)[0])
m = EmailMessage()
m["Subject"] = "two"
m.set_content("Two files.")
m.add_attachment(png, maintype="image", subtype="png", filename="a.png")
m.add_attachment(blob700, maintype="application", subtype="octet-stream", filename="b.bin")
raw = bytes(m)
case("mail-two-attachments", raw, parts_of(raw)[0], says="the first of 2 in Base64")
m = EmailMessage()
m.set_content("Grüße, wie geht's? " * 3, cte="base64")
raw = bytes(m)
case("mail-utf8-body", raw, parts_of(raw)[0])
m = EmailMessage()
m.set_content("Grüße aus Köln " * 3, charset="iso-8859-1", cte="base64")
raw = bytes(m)
case("mail-latin1-body", raw, parts_of(raw)[0], says="ISO-8859-1 text",
     shows=email.message_from_bytes(raw, policy=email.policy.default).get_content().encode())
folded = ("Content-Type:\r\n image/png;\r\n name=\"dot.png\"\r\nContent-Transfer-Encoding:\r\n"
          " base64\r\n\r\n" + crlf(base64.encodebytes(png).decode()))
assert email.message_from_string(folded).get_content_type() == "image/png"
case("mail-folded-headers", folded, png, says="mail part, image/png")
utf8b64 = email.charset.Charset("utf-8")
utf8b64.header_encoding = email.charset.BASE64
q = email.header.Header("Grüße aus Köln, schöne Grüße", "iso-8859-1").encode()
assert "?q?" in q
case("noise-q-encoded-subject", "Subject: " + q + "\n",
     says="this looks like quoted-printable text, not Base64")
for i, subject in enumerate(["Grüße aus Köln", "Привет, мир", "日本語の件名です",
                             "A long subject line that goes on and on, Grüße, until it folds"]):
    h = email.header.Header(subject, utf8b64, header_name="Subject").encode()
    line = "Subject: " + h + "\n"
    decoded = email.header.decode_header(h)
    expected = b"".join(part for part, charset in decoded)
    case("mail-encoded-word-%d" % i, line, expected)
latin1b64 = email.charset.Charset("iso-8859-1")
latin1b64.header_encoding = email.charset.BASE64
h = email.header.Header("Grüße aus Köln", latin1b64, header_name="Subject").encode()
case("mail-encoded-word-latin1", "Subject: " + h + "\n",
     b"".join(part for part, charset in email.header.decode_header(h)), says="ISO-8859-1 text",
     shows=str(email.header.make_header(email.header.decode_header(h))).encode())
name = email.header.Header("Jürgen Müller", utf8b64).encode()
case("mail-encoded-word-from", "From: " + name + " <jm@example.org>\n",
     "Jürgen Müller <jm@example.org>")
qp = EmailMessage()
qp.set_content("Grüße aus Köln, schöne Grüße an alle — " * 3, cte="quoted-printable")
body = qp.get_payload()
case("noise-quoted-printable", body, says="this looks like quoted-printable text, not Base64")

# --- JWTs as PyJWT writes them -----------------------------------------------------------------
def jwt_parts(token):
    header, payload = token.split(".")[:2]
    pad = lambda s: s + "=" * (-len(s) % 4)
    h, p = base64.urlsafe_b64decode(pad(header)), base64.urlsafe_b64decode(pad(payload))
    assert json.loads(h) == jwt.get_unverified_header(token)
    return ("header: " + h.decode() + "\npayload: " + p.decode()).encode()


hs = jwt.encode({"sub": "1234567890", "name": "Zelvar", "admin": True}, "secret",
                algorithm="HS256")
run("openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
    "rsa.pem")
rs = jwt.encode({"iss": "https://auth.example.org", "aud": "zelvar", "exp": 4102444800},
                open(os.path.join(work, "rsa.pem")).read(), algorithm="RS256",
                headers={"kid": "key-1"})
for name, token in (("hs256", hs), ("rs256", rs)):
    case("jwt-" + name, token, jwt_parts(token))
    case("jwt-" + name + "-bearer", "Authorization: Bearer " + token + "\r\n", jwt_parts(token))
    case("jwt-" + name + "-json", json.dumps({"access_token": token, "token_type": "Bearer",
                                             "expires_in": 3600}, indent=2), jwt_parts(token))
def seg(b):
    return base64.urlsafe_b64encode(b).rstrip(b"=").decode()
# A JWE (RFC 7516) of direct AES-GCM, made with Python's cryptography: only its header is text.
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
jwe_header = json.dumps({"alg": "dir", "enc": "A256GCM", "kid": "k1"}, separators=(",", ":"))
iv = random_bytes(12)
sealed = AESGCM(random_bytes(32)).encrypt(iv, b'{"sub":"ann"}', seg(jwe_header.encode()).encode())
jwe = ".".join([seg(jwe_header.encode()), "", seg(iv), seg(sealed[:-16]), seg(sealed[-16:])])
case("jwt-jwe", jwe, "header: " + jwe_header, says="JWE: header decoded")
case("jwt-jwe-json", json.dumps({"id_token": jwe}), "header: " + jwe_header)
case("noise-jwt-array-header", seg(b"[1,2]") + "." + seg(b'{"a":1}') + ".c2ln",
     note="2 characters outside the Base64 alphabet (first: '.' at 8) were read as '/'")
case("noise-jwt-no-alg", seg(b'{"typ":"JWT"}') + "." + seg(b'{"a":1}') + ".c2ln",
     note="2 characters outside the Base64 alphabet (first: '.' at 19) were read as '/'")

# --- plistlib: <data> in property lists --------------------------------------------------------
plist = plistlib.dumps({"Name": "corpus", "Icon": png}).decode()
case("plist-data", plist, plistlib.loads(plist.encode())["Icon"])
plist = plistlib.dumps({"Greeting": b"hello there, plist", "Farewell": b"goodbye now"}).decode()
loaded = plistlib.loads(plist.encode())
case("plist-two-texts", plist, "Farewell: " + loaded["Farewell"].decode() + "\nGreeting: " +
     loaded["Greeting"].decode(), says="2 values, each decoded on its line")
case("plist-crlf", crlf(plistlib.dumps({"Key": blob700}).decode()), blob700)

# --- markup and code: HTML, SVG, CSS, XML --------------------------------------------------------
url = "data:image/png;base64," + b64(png)
case("html-img", '<p>Logo: <img class="logo" alt="a dot" src="' + url + '" width="1"></p>', png)
case("html-css-url", "<style>\n.dot { background: url(" + url + ") no-repeat; }\n</style>", png)
case("css-url-quoted", '.dot {\n  background-image: url("' + url + '");\n}\n', png)
script_js = b"console.log('corpus');\n"
integrity = run("openssl", "dgst", "-sha384", "-binary", stdin=script_js)
sri = "sha384-" + run("openssl", "base64", "-A", stdin=integrity).decode()
case("html-integrity", '<script src="app.js" integrity="' + sri + '" crossorigin="anonymous">'
     "</script>", integrity)
case("css-url-single-quotes", ".dot{background:url('" + url + "')}", png)
case("svg-xlink", '<svg xmlns="http://www.w3.org/2000/svg" '
     'xmlns:xlink="http://www.w3.org/1999/xlink">\n  <image xlink:href="' + url + '"/>\n</svg>\n',
     png)
case("svg-image", '<svg xmlns="http://www.w3.org/2000/svg"><image href="' + url +
     '" width="1" height="1"/></svg>', png)
case("xml-element", "<?xml version=\"1.0\"?>\n<payload encoding=\"base64\">\n" +
     base64.encodebytes(blob700).decode() + "</payload>\n", blob700)
case("xml-attribute", '<item id="7" data="' + b64(b"attribute value here") + '"/>',
     "attribute value here")

# --- maps: Kubernetes, Docker, JSON answers, INI, YAML ------------------------------------------
secret = {"apiVersion": "v1", "kind": "Secret", "metadata": {"name": "db"}, "type": "Opaque",
          "data": {"username": b64(b"admin"), "password": b64(b"s3cr3t-Pa55")}}
joined = "username: admin\npassword: s3cr3t-Pa55"
as_yaml = yaml.safe_dump(secret, sort_keys=False)
assert base64.b64decode(yaml.safe_load(as_yaml)["data"]["password"]) == b"s3cr3t-Pa55"
case("k8s-secret-yaml", as_yaml, joined, says="2 values, each decoded on its line")
case("k8s-secret-yaml-crlf", crlf(as_yaml), joined)
case("k8s-secret-json", json.dumps(secret, indent=2), "data.username: admin\ndata.password: "
     "s3cr3t-Pa55")
case("k8s-secret-one", "data:\n  tls.key: " + b64(keyder) + "\n", keyder)
tls = {"apiVersion": "v1", "kind": "Secret", "data": {"tls.crt": b64(der), "tls.key": b64(keyder)}}
case("k8s-secret-binary", yaml.safe_dump(tls), der, says="1 other value not shown")
kubeconfig = {"apiVersion": "v1", "clusters": [{"cluster": {
    "certificate-authority-data": b64(cert.encode()), "server": "https://192.0.2.1:6443"},
    "name": "kind"}], "users": [{"name": "admin", "user": {
        "client-certificate-data": b64(cert.encode())}}]}
case("k8s-kubeconfig", yaml.safe_dump(kubeconfig, sort_keys=False),
     "certificate-authority-data: " + cert + "\nclient-certificate-data: " + cert)
docker = {"auths": {"ghcr.io": {"auth": b64(b"ann:ghp_token123")},
                    "registry.example.org": {"auth": b64(b"bob:hunter22")}}}
case("docker-config", json.dumps(docker, indent="\t"),
     "auths.ghcr.io.auth: ann:ghp_token123\nauths.registry.example.org.auth: bob:hunter22")
case("docker-config-one", json.dumps({"auths": {"ghcr.io": {"auth": b64(b"ann:ghp_token123")}}}),
     "ann:ghp_token123")
contents = {"name": "README.md", "path": "README.md", "sha": hashlib.sha1(b"x").hexdigest(),
            "size": len(text), "encoding": "base64", "content": base64.encodebytes(
                text.encode()).decode()}
case("json-contents-api", json.dumps(contents, indent=2), text)
case("json-one-line", json.dumps({"id": 12, "blob": b64(blob700)}), blob700)
case("yaml-quoted-value", 'token: "' + b64(b"yaml quoted token") + '"\n', "yaml quoted token")
case("yaml-list", "values:\n  - " + b64(b"first item") + "\n  - " + b64(b"second item") + "\n",
     "values: first item\nvalues: second item")
case("ini-section", "[auth]\nuser = ann\npassword = " + b64(b"correct horse") + "\n",
     "correct horse")

# --- CSV exports ---------------------------------------------------------------------------------
import csv
import io
rows = [["id", "name", "token"], ["1", "ann", b64(b"ann-token-1")], ["2", "bob", b64(b"bob-token-2")]]
for name, dialect in (("comma", "excel"), ("tab", "excel-tab")):
    buffer = io.StringIO()
    csv.writer(buffer, dialect=dialect).writerows(rows)
    case("csv-" + name, buffer.getvalue(), "token (row 2): ann-token-1\ntoken (row 3): bob-token-2")
buffer = io.StringIO()
csv.writer(buffer, quoting=csv.QUOTE_ALL).writerows([["file", "data"], ["b.bin", b64(blob700)]])
case("csv-quoted-binary", buffer.getvalue(), blob700)

# --- curl -v against a loopback server ---------------------------------------------------------
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        answer = json.dumps({"name": "blob", "content": b64(blob700)}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
port = server.server_address[1]
where = "http://127.0.0.1:%d/" % port
verbose = subprocess.run(["curl", "-sv", "-u", "ann:hunter22", "-o", "/dev/null", where],
                         capture_output=True, check=True).stderr.decode()
assert "> Authorization: Basic " in verbose
case("curl-basic", verbose, "ann:hunter22")
verbose = subprocess.run(["curl", "-sv", "-H", "Authorization: Bearer " + hs, "-o", "/dev/null",
                          where], capture_output=True, check=True).stderr.decode()
case("curl-bearer", verbose, jwt_parts(hs))
both = subprocess.run(["curl", "-sv", where], capture_output=True, check=True)
case("curl-json-answer", both.stderr.decode() + both.stdout.decode() + "\n", blob700)
server.shutdown()

# --- code and links: calls, cookies, query strings, Markdown, CDATA --------------------------------
import urllib.parse
greeting = "Hello from the corpus, with a comma."
g64 = run("base64", "-w", "0", stdin=greeting.encode()).decode()
case("code-js-atob", 'const text = atob("' + g64 + '");\n', greeting)
case("code-powershell-frombase64",
     "$bytes = [System.Convert]::FromBase64String('" + g64 + "')", greeting)
case("code-python-b64decode",
     "data = base64.b64decode('" + g64 + "')\n", greeting)
key = run("openssl", "rand", "-base64", "32").decode().strip()
case("code-laravel-app-key", "APP_NAME=Corpus\nAPP_ENV=local\nAPP_KEY=base64:" + key + "\n",
     base64.b64decode(key))
case("code-npmrc", "registry=https://registry.example.org/\n_auth=" +
     b64(b"ann:npm-secret") + "\nalways-auth=true\n", "ann:npm-secret")
state = base64.urlsafe_b64encode(json.dumps({"return": "/home", "nonce": 7}).encode()).decode()
link = "https://app.example.org/callback?" + urllib.parse.urlencode({"code": "x7", "state": state})
assert urllib.parse.parse_qs(urllib.parse.urlparse(link).query)["state"][0] == state
case("link-query-state", "Open " + link + " to go on", json.dumps({"return": "/home", "nonce": 7}))
case("link-markdown-image", "![dot](" + url + ")", png)
fragment = "https://app.example.org/cb#" + urllib.parse.urlencode({"access_token": hs,
                                                                  "token_type": "Bearer"})
case("link-fragment-token", fragment, jwt_parts(hs))
case("link-percent-escaped", urllib.parse.quote(b64(b"escaped for a URL?>"), safe=""),
     "escaped for a URL?>")
case("code-json-escapes-unquoted", json.dumps(base64.encodebytes(blob700).decode())[1:-1], blob700)
case("code-python-bytes", "key = b'" + g64 + "'\n", greeting)
wg = {"PrivateKey": b64(random_bytes(32)), "PublicKey": b64(random_bytes(32))}
case("ini-wireguard", "[Interface]\nPrivateKey = " + wg["PrivateKey"] + "\nAddress = 10.0.0.2/32\n"
     "\n[Peer]\nPublicKey = " + wg["PublicKey"] + "\nEndpoint = 192.0.2.1:51820\n",
     base64.b64decode(wg["PrivateKey"]), says="1 other value not shown")
cookie = b64(b'{"user":"ann","theme":"dark"}')
case("header-cookie", "Cookie: session=" + cookie + "; lang=en\n", '{"user":"ann","theme":"dark"}')
case("header-set-cookie", "Set-Cookie: session=" + cookie + "; Path=/; HttpOnly\n",
     '{"user":"ann","theme":"dark"}')
rows = [("name", "value"), ("ann", b64(b"first secret")), ("bob", b64(b"second secret"))]
table = "| " + " | ".join(rows[0]) + " |\n|---|---|\n" + "".join(
    "| " + " | ".join(r) + " |\n" for r in rows[1:])
case("markdown-table", table, "value (row 3): first secret\nvalue (row 4): second secret")
table = "| file | data |\n| --- | --- |\n| b.bin | " + b64(blob700) + " |\n"
case("markdown-table-binary", table, blob700)
case("ini-quoted", "[database]\nhost = \"db.example.org\"\npassword = \"" + b64(b"quoted ini pass")
     + "\"\n", "quoted ini pass")
case("xml-cdata", "<?xml version=\"1.0\"?>\n<blob><![CDATA[" + b64(blob700) + "]]></blob>\n",
     blob700)

# --- texts that hold no Base64 -------------------------------------------------------------------
ALPHABET = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")


def outside(text):
    chars = [c for c in text if c not in "\r\n"]
    return sum(c not in ALPHABET for c in chars), len(chars)


for i, sentence in enumerate(["Please send me the file again, it did not arrive.",
                              "I think the attachment is missing from this mail.",
                              "Hi Bob,\nthe build is green again and the release can go out "
                              "on Monday.\nAnn"]):
    n, total = outside(sentence)
    case("noise-english-%d" % i, sentence, note="this looks like English text, not Base64: %d of "
         "%d characters are outside the alphabet" % (n, total))
lorem = "Lorem ipsum dolor sit amet consectetur adipiscing elit"
n, total = outside(lorem)
case("noise-words", lorem, note="this looks like words of text, not Base64: %d of %d characters "
     "are outside the alphabet" % (n, total))
for i, u in enumerate([str(uuid.UUID(int=rng.getrandbits(128))),
                       str(uuid.UUID(int=rng.getrandbits(128))).upper()]):
    case("noise-uuid-%d" % i, u, note="this is a UUID, not Base64: 4 of 36 characters are outside "
         "the alphabet")
for tool, digits in (("md5sum", 32), ("sha1sum", 40), ("sha256sum", 64), ("sha512sum", 128)):
    digest = run(tool, "text.txt").decode().split()[0]
    assert len(digest) == digits
    case("noise-" + tool, digest + "\n", note="this is a %d-digit hex number; read as Base64 it "
         "gives %d bytes" % (digits, digits * 3 // 4))
line = run("sha256sum", "text.txt").decode()
n, total = outside(line)
case("noise-sha256sum-line", line, note="this is a 64-digit hex number, not Base64: %d of %d "
     "characters are outside the alphabet" % (n, total))
case("noise-hex-upper", run("sha1sum", "note.txt").decode().split()[0].upper(),
     note="this is a 40-digit hex number; read as Base64 it gives 30 bytes")
for i, p in enumerate(["/usr/share/doc/zelvar/README", "~/Downloads/photo.png",
                       "C:\\Users\\ann\\Documents\\report.docx", "../build/zelvar"]):
    n, total = outside(p)
    tail = (": %d of %d characters are outside the alphabet" % (n, total) if n
            else "; read as Base64 it gives %d bytes" % (total * 3 // 4))
    case("noise-path-%d" % i, p, note="this looks like a file path, not Base64" + tail)
for i, u in enumerate(["https://example.org/downloads/zelvar-1.01.tar.gz",
                       "http://192.0.2.1:8080/api/v1/status"]):
    n, total = outside(u)
    case("noise-url-%d" % i, u, note="this looks like a URL, not Base64: %d of %d characters are "
         "outside the alphabet" % (n, total))

# --- what tools print that holds no Base64 ---------------------------------------------------------
case("none-openssl-x509-text", run("openssl", "x509", "-in", "cert.pem", "-noout", "-text"), none=True)
case("none-gpg-list-keys", run("gpg", "--list-keys", env=genv), none=True)
case("none-curl-version", run("curl", "--version"), none=True)
case("none-openssl-ciphers", run("openssl", "ciphers"), none=True)
case("none-zen-of-python", run(sys.executable, "-c", "import this"), none=True)
case("none-gpl-head", "".join(open("/usr/share/common-licenses/GPL-3").readlines()[:80]), none=True)
case("none-ls-long", run("ls", "-l", "--time-style=long-iso", "/usr/share/common-licenses"), none=True)
case("none-python-traceback", subprocess.run([sys.executable, "-c", "import json; json.loads('{x')"],
                                             capture_output=True).stderr, none=True)
case("none-ssh-keygen-help", subprocess.run(["ssh-keygen", "--help"], capture_output=True).stderr,
     none=True)
case("none-base64-help", run("base64", "--help"), none=True)
