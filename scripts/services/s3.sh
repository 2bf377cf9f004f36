#!/usr/bin/env bash
# Local S3 service for tests and trials: Ceph RADOS Gateway (one ceph-mon, one
# memstore ceph-osd, radosgw) on loopback, serving the production host names
# <bucket>.s3-sa-east-1.amazonaws.com over http and https. Clients keep the real
# Host header and signature; only the connection is sent to 127.0.0.1 (see `env`).
# usage: s3.sh start|stop|env|status
# State (wiped on start) lives in $QEL_STATE_DIR/s3; ports are picked free at start.
#   QEL_S3_MEMSTORE_BYTES  object store size (default 4 GiB)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=${QEL_STATE_DIR:-$root/build/asan/services}
DIR=$(realpath -m "$state/s3")
C=(-c "$DIR/ceph.conf")
HOSTS="s3-sa-east-1.amazonaws.com s3.sa-east-1.amazonaws.com s3.amazonaws.com"
RELEASE_BUCKET=almecorinda-release

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

stop() {
  local p f
  [ -d "$DIR/run" ] || return 0
  # The state is thrown away on the next start: no graceful shutdown needed.
  for p in client osd mon; do          # client.pid is radosgw
    f=$DIR/run/$p.pid
    if [ -f "$f" ] && kill -0 "$(cat "$f")" 2>/dev/null; then kill -KILL "$(cat "$f")" 2>/dev/null || true; fi
  done
  for p in client osd mon; do
    f=$DIR/run/$p.pid
    for _ in $(seq 50); do { [ -f "$f" ] && kill -0 "$(cat "$f")" 2>/dev/null; } || break; sleep 0.1; done
    rm -f "$f"
  done
}

make_certs() {
  # A private CA and a server certificate for the storage host names.
  local san="" h
  for h in $HOSTS; do san="$san,DNS:$h,DNS:*.$h"; done
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=QEL test CA" \
    -keyout "$DIR/tls/ca.key" -out "$DIR/tls/ca.pem" -addext "basicConstraints=critical,CA:true" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=s3-sa-east-1.amazonaws.com" \
    -keyout "$DIR/tls/server.key" -out "$DIR/tls/server.csr" 2>/dev/null
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\n' "${san#,}" > "$DIR/tls/ext.cnf"
  openssl x509 -req -in "$DIR/tls/server.csr" -CA "$DIR/tls/ca.pem" -CAkey "$DIR/tls/ca.key" \
    -CAcreateserial -days 30 -extfile "$DIR/tls/ext.cnf" -out "$DIR/tls/server.pem" 2>/dev/null
}

start() {
  stop 2>/dev/null || true
  rm -rf "$DIR"; mkdir -p "$DIR"/{mon,osd,run,log,rgw,tls}
  local fsid mon_port http_port https_port ak sk
  fsid=$(uuidgen)
  mon_port=$(free_port); http_port=$(free_port); https_port=$(free_port)
  # fresh credentials for every run, in the provider's shapes (20 and 40 characters)
  ak=$(/usr/bin/python3 -c 'import secrets,string; print("AK"+"".join(secrets.choice(string.ascii_uppercase+string.digits) for _ in range(18)))')
  sk=$(/usr/bin/python3 -c 'import secrets,string; print("".join(secrets.choice(string.ascii_letters+string.digits+"/+") for _ in range(40)))')
  make_certs
  cat > "$DIR/ceph.conf" <<EOF
[global]
fsid = $fsid
mon host = v2:127.0.0.1:$mon_port/0
public addr = 127.0.0.1
cluster addr = 127.0.0.1
ms bind msgr1 = false
ms mon client mode = crc secure
ms client mode = crc secure
auth cluster required = none
auth service required = none
auth client required = none
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
mon allow pool size one = true
mon warn on pool no redundancy = false
mon max pg per osd = 1000
osd crush chooseleaf type = 0
mon data avail crit = 1
run dir = $DIR/run
admin socket = $DIR/run/\$name.asok
log file = $DIR/log/\$name.log
pid file = $DIR/run/\$type.pid
[mon.a]
mon data = $DIR/mon
[osd.0]
osd data = $DIR/osd
osd objectstore = memstore
memstore device bytes = ${QEL_S3_MEMSTORE_BYTES:-4294967296}
osd class load list = *
osd class default list = *
[client.rgw.a]
rgw frontends = beast endpoint=127.0.0.1:$http_port ssl_endpoint=127.0.0.1:$https_port ssl_certificate=$DIR/tls/server.pem ssl_private_key=$DIR/tls/server.key
rgw data = $DIR/rgw
EOF
  monmaptool --create --clobber --fsid "$fsid" --addv a "[v2:127.0.0.1:$mon_port]" "$DIR/monmap" >/dev/null
  ceph-mon "${C[@]}" --id a --mkfs --monmap "$DIR/monmap"
  ceph-mon "${C[@]}" --id a
  ceph "${C[@]}" --connect-timeout 30 osd create >/dev/null
  ceph "${C[@]}" osd crush add osd.0 1 root=default host=localhost >/dev/null 2>&1
  ceph-osd "${C[@]}" --id 0 --mkfs 2>/dev/null
  ceph-osd "${C[@]}" --id 0 2>/dev/null
  for _ in $(seq 150); do ceph "${C[@]}" osd stat 2>/dev/null | grep -q "1 up" && break; sleep 0.2; done
  # radosgw's pools, created in parallel (radosgw-admin would create them one by one)
  local pool
  for pool in .rgw.root default.rgw.log default.rgw.control default.rgw.meta \
              default.rgw.buckets.index default.rgw.buckets.data default.rgw.buckets.non-ec; do
    { ceph "${C[@]}" osd pool create "$pool" 8 8 >/dev/null 2>&1 &&
      ceph "${C[@]}" osd pool application enable "$pool" rgw >/dev/null 2>&1; } &
  done
  wait
  radosgw-admin "${C[@]}" user create --uid=qel --display-name=qel \
    --access-key="$ak" --secret-key="$sk" >/dev/null 2>&1
  # virtual-hosted-style roots: <bucket>.<host> goes to <bucket>
  local hn; hn=$(printf '"%s",' $HOSTS); hn="[${hn%,}]"
  radosgw-admin "${C[@]}" zonegroup get 2>/dev/null \
    | /usr/bin/python3 -c "import json,sys; z=json.load(sys.stdin); z['hostnames']=json.loads(sys.argv[1]); json.dump(z,sys.stdout)" "$hn" \
    > "$DIR/zonegroup.json"
  radosgw-admin "${C[@]}" zonegroup set --infile "$DIR/zonegroup.json" >/dev/null 2>&1
  umask 077
  cat > "$DIR/env" <<EOF
export DORVENTA_S3_ACCESS_KEY_ID=$ak
export DORVENTA_S3_SECRET_ACCESS_KEY='$sk'
export DORVENTA_S3_PROTOCOL=https
export DORVENTA_S3_CONNECT_TO=':443:127.0.0.1:$https_port,:80:127.0.0.1:$http_port'
export DORVENTA_S3_CA_FILE=$DIR/tls/ca.pem
export QEL_S3_HTTP_PORT=$http_port
export QEL_S3_HTTPS_PORT=$https_port
EOF
  umask 022
  radosgw "${C[@]}" -n client.rgw.a
  local up=0
  for _ in $(seq 300); do curl -s -o /dev/null "http://127.0.0.1:$http_port/" && { up=1; break; }; sleep 0.1; done
  if [ $up -ne 1 ]; then echo "radosgw did not come up; see $DIR/log" >&2; return 1; fi
  # The release bucket, empty, with versioning on.
  /usr/bin/python3 - "$http_port" "$ak" "$sk" "$RELEASE_BUCKET" <<'EOF'
import sys, botocore.session
from botocore.config import Config
port, ak, sk, bucket = sys.argv[1:]
s3 = botocore.session.get_session().create_client(
    "s3", region_name="sa-east-1", endpoint_url="http://127.0.0.1:%s" % port,
    aws_access_key_id=ak, aws_secret_access_key=sk,
    config=Config(s3={"addressing_style": "path"}))
s3.create_bucket(Bucket=bucket)
s3.put_bucket_versioning(Bucket=bucket, VersioningConfiguration={"Status": "Enabled"})
EOF
  echo "s3: radosgw on 127.0.0.1:$http_port (http) and :$https_port (https)"
}

env_() {
  if [ ! -f "$DIR/env" ]; then echo "s3.sh: not started (no $DIR/env)" >&2; return 1; fi
  cat "$DIR/env"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env) env_ ;;
  status) [ -f "$DIR/run/client.pid" ] && kill -0 "$(cat "$DIR/run/client.pid")" 2>/dev/null && echo running || { echo stopped; exit 1; } ;;
  *) echo "usage: $0 start|stop|env|status" >&2; exit 2 ;;
esac
