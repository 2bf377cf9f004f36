"""Reference Signature Version 4 for S3 requests, computed by botocore with a fixed date.

Reads a JSON list of requests on stdin; writes, for each, the canonical request,
the string to sign and the signature as botocore's S3SigV4Auth computes them.
Object keys and query parameters arrive raw and are encoded the way botocore's
own S3 serializer does it.
"""
import json
import sys

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials
from botocore.utils import percent_encode

out = []
for c in json.load(sys.stdin):
    path = "/" + percent_encode(c["key"], safe="/~")
    query = "&".join(percent_encode(n) + "=" + percent_encode(v) for n, v in c["query"])
    url = "https://" + c["host"] + path + ("?" + query if query else "")
    request = AWSRequest(method=c["method"], url=url, data=c["body"].encode("utf-8"))
    for name, value in c["headers"]:
        request.headers[name] = value
    auth = S3SigV4Auth(Credentials(c["access_key"], c["secret_key"]), "s3", c["region"])
    request.context["timestamp"] = c["date"]
    auth._modify_request_before_signing(request)
    canonical = auth.canonical_request(request)
    string_to_sign = auth.string_to_sign(request, canonical)
    out.append({"canonical_request": canonical, "string_to_sign": string_to_sign,
                "signature": auth.signature(string_to_sign, request)})
json.dump(out, sys.stdout)
