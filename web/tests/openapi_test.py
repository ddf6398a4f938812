"""The OpenAPI description against the server: every path of docs/web-openapi.yaml is
answered on the sample with its documented status and the keys its schema requires, and
every /api/ route of web/site.cpp is described.

    openapi_test.py VESKOWEB DATA_DIR SOURCE_DIR
"""
import json
import re
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request

import yaml

veskoweb, data, source = sys.argv[1:4]
with open(f"{source}/docs/web-openapi.yaml", encoding="utf-8") as f:
    spec = yaml.safe_load(f)
failures = []


def deref(node):
    """The node a $ref points to, followed as far as it goes."""
    while isinstance(node, dict) and "$ref" in node:
        target = spec
        for part in node["$ref"].lstrip("#/").split("/"):
            target = target[part]
        node = target
    return node


def required_keys(schema):
    schema = deref(schema)
    keys = set(schema.get("required", []))
    for part in schema.get("allOf", []):
        keys |= required_keys(part)
    return keys


# Every /api/ route of the site is described.
with open(f"{source}/web/site.cpp", encoding="utf-8") as f:
    site = f.read()
routes = set(re.findall(r'path == "(/api/[^"]*)"', site))
for prefix in re.findall(r'path\.starts_with\("(/api/[^"]+)"\)', site):
    routes.add(prefix + "{notation}")
    for suffix in re.findall(r'rest\.ends_with\("(/[a-z]+)"\)', site):
        routes.add(prefix + "{notation}" + suffix)
for route in sorted(routes - set(spec["paths"])):
    failures.append(f"{route} is served but not described")

server = subprocess.Popen([veskoweb, data, "--listen", "127.0.0.1:0", "--workers", "2"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
try:
    line = server.stdout.readline()
    match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not match:
        sys.exit(f"FAIL: veskoweb did not start: {line}")
    base = f"http://127.0.0.1:{match.group(1)}"
    for path, item in spec["paths"].items():
        operation = item["get"]
        target, query = path, []
        for parameter in map(deref, operation.get("parameters", [])):
            if "example" not in parameter:
                continue
            if parameter["in"] == "path":
                target = target.replace("{" + parameter["name"] + "}", urllib.parse.quote(parameter["example"], safe=""))
            else:
                values = parameter["example"] if isinstance(parameter["example"], list) else [parameter["example"]]
                query += [(parameter["name"], value) for value in values]
        url = base + target + ("?" + urllib.parse.urlencode(query) if query else "")
        documented = min(int(code) for code in operation["responses"] if code.startswith("2"))
        try:
            with urllib.request.urlopen(url) as answer:
                status, body = answer.status, answer.read()
        except urllib.error.HTTPError as error:
            status, body = error.code, error.read()
        if status != documented:
            failures.append(f"{url}: {status}, documented {documented}")
            continue
        schema = operation["responses"][str(documented)]["content"]["application/json"]["schema"]
        missing = required_keys(schema) - set(json.loads(body))
        if missing:
            failures.append(f"{url}: no {sorted(missing)}")
        print(f"ok {url}")
finally:
    server.terminate()
    server.wait()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
