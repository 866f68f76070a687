#!/usr/bin/env bash
# Makes a certificate authority and a server certificate it signed, for a demo or a test of TLS:
#   scripts/make-tls-cert.sh DIR [NAME ...]
# DIR/ca.pem is what a client trusts (DOVREK_CA_FILE); DIR/server.pem and DIR/server.key are the
# server's --tls-cert and --tls-key. The certificate names localhost and 127.0.0.1, or the NAMEs
# given (host names or IP addresses). An authority already in DIR (ca.pem, ca.key) that is valid
# for another day signs again, so a renewed server certificate needs no change on the clients.
# Valid for 30 days; keys are P-256.
set -euo pipefail
dir="${1:?usage: make-tls-cert.sh DIR [NAME ...]}"
shift
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(localhost 127.0.0.1)

san=""
for n in "${names[@]}"; do
  if [[ "$n" =~ ^[0-9.]+$ || "$n" == *:* ]]; then san+="IP:$n,"; else san+="DNS:$n,"; fi
done
san="${san%,}"

mkdir -p "$dir"
cd "$dir"
umask 077
if [ ! -f ca.key ] || ! openssl x509 -checkend 86400 -noout -in ca.pem >/dev/null 2>&1; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 \
    -subj "/O=Dovrek test/CN=Dovrek test CA" -keyout ca.key -out ca.pem \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
fi
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
  -subj "/O=Dovrek test/CN=${names[0]}" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' "$san" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile server.ext \
  -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 644 ca.pem server.pem
echo "$dir/ca.pem (trust it), $dir/server.pem and $dir/server.key (serve with them): ${names[*]}"
