#!/usr/bin/env python3
"""The web server under load, measured with wrk on loopback, beside nginx serving the same
bytes as a static file, all in one run:

- throughput: the class page and the API's class at 64 connections, and nginx sending the
  class page's bytes from a file (goal: the server at least half of nginx);
- search latency: keyword searches at 64 connections, p99 (goal: under 50 ms on the
  sample; under 200 ms on a bench database of 1,000,000 classes, made by
  web_bench_database in bench-data on the first run);
- 1,000 concurrent keep-alive connections: errors (goal: none);
- a soak of mixed requests (10 minutes; VESKO_WEB_SOAK_SECONDS changes it): the server's
  resident memory after the first tenth against the end (goal: within 10 %).

  bench_web [SECONDS]   seconds of each wrk run (default 10)

The server and nginx get the same number of threads and worker processes (2), and wrk
two threads.

Run by ./bench.sh web in build-release/bench-data/; the server serves build-release/data/.
"""
import json
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

BIN = os.path.dirname(os.path.abspath(__file__))
VESKOWEB = os.path.join(BIN, "veskoweb")
SAMPLE = os.path.normpath(os.path.join(BIN, "..", "data"))
BENCH_DATA = os.path.normpath(os.path.join(BIN, "..", "bench-data"))
SECONDS = int(sys.argv[1]) if len(sys.argv) > 1 else 10
SOAK_SECONDS = int(os.environ.get("VESKO_WEB_SOAK_SECONDS", "600"))
CLASS = "/class/53"
API_CLASS = "/api/class/53"
SEARCHES = ["/api/search?type=keyword&q=" + w for w in
            ("%D1%84%D0%B8%D0%B7", "%D0%BD%D0%B0%D1%83%D0%BA", "%D0%BF%D1%80%D0%B0%D0%B2",
             "%D1%8F%D0%B7%D1%8B%D0%BA", "%D0%B8%D1%81%D1%82%D0%BE%D1%80")]


def fail(message):
    print("bench_web: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(directory, workers=2):
    process = subprocess.Popen([VESKOWEB, directory, "--listen", "127.0.0.1:0", "--workers", str(workers)],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = process.stdout.readline()
    match = re.match(r"veskoweb listening on http://127\.0\.0\.1:(\d+)/", line)
    if not match:
        process.kill()
        fail("veskoweb did not start: " + line + process.stdout.read())
    return process, int(match.group(1))


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


def fetch(port, path):
    with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=30) as answer:
        return answer.read()


def wrk(url, connections, seconds=SECONDS, script=None, threads=2):
    command = ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency", "--timeout", "10s"]
    if script:
        command += ["-s", script]
    run = subprocess.run(command + [url], capture_output=True, text=True, check=True)
    # wrk reports a broken script on stderr and goes on with its plain request: refuse the
    # figures then.
    if run.stderr.strip():
        fail("wrk: " + run.stderr.strip())
    output = run.stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", output).group(1))
    errors = 0
    socket_errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", output)
    if socket_errors:
        errors += sum(int(n) for n in socket_errors.groups())
    non_2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", output)
    if non_2xx:
        errors += int(non_2xx.group(1))
    p99 = re.search(r"\s99%\s+([\d.]+)(us|ms|s)\b", output)
    p99_ms = float(p99.group(1)) * {"us": 1e-3, "ms": 1.0, "s": 1e3}[p99.group(2)]
    return rate, p99_ms, errors


def paths_script(directory, paths, name="paths.lua"):
    script = os.path.join(directory, name)
    with open(script, "w") as f:
        f.write("paths = {%s}\n" % ", ".join('"%s"' % p for p in paths))
        f.write("counter = 0\n")
        f.write("request = function()\n  counter = counter + 1\n"
                "  return wrk.format(nil, paths[(counter % #paths) + 1])\nend\n")
    return script


def start_nginx(directory, page):
    root = os.path.join(directory, "static")
    os.makedirs(root)
    with open(os.path.join(root, "class.html"), "wb") as f:
        f.write(page)
    port = free_port()
    with open(os.path.join(directory, "nginx.conf"), "w") as f:
        f.write("""worker_processes 2;
pid %(d)s/nginx.pid;
error_log %(d)s/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path %(d)s/body;
    proxy_temp_path %(d)s/proxy;
    fastcgi_temp_path %(d)s/fastcgi;
    uwsgi_temp_path %(d)s/uwsgi;
    scgi_temp_path %(d)s/scgi;
    sendfile on;
    open_file_cache max=16;
    keepalive_requests 1000000;
    types { text/html html; }
    server {
        listen 127.0.0.1:%(p)d;
        root %(r)s;
    }
}
""" % {"d": directory, "p": port, "r": root})
    subprocess.run(["nginx", "-p", directory, "-c", os.path.join(directory, "nginx.conf")], check=True)
    for _ in range(100):
        try:
            fetch(port, "/class.html")
            return port
        except OSError:
            time.sleep(0.1)
    fail("nginx did not start")


def rss_kib(process):
    with open("/proc/%d/status" % process.pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def bench_working_directory(directory):
    """A working directory whose catalogue names the bench database of 1,000,000 classes
    (made by web_bench_database in bench-data on the first run), and the searches of it."""
    made = subprocess.run([os.path.join(BIN, "web_bench_database"), BENCH_DATA])
    if made.returncode != 0:
        fail("web_bench_database failed")
    work = os.path.join(directory, "bench-work")
    os.makedirs(work)
    # The sample's morphology database is the second, for the keywords' word forms.
    for name in ("veskor0.ini", "VESKOMSG.TXT", "wrvesko.hlp", "MORPH.PAR"):
        shutil.copy(os.path.join(SAMPLE, name), work)
    with open(os.path.join(work, "dbnam3.mnu"), "w") as f:
        f.write("WEBBENCH\nThe web benchmark's classification\nMORPH\nMorphology\n*****\n")
    with open(os.path.join(work, "WEBBENCH.PAR"), "w") as f:
        for n in (1, 2, 3, 10):
            f.write("%d=%s/\n" % (n, BENCH_DATA))
    with open(os.path.join(BENCH_DATA, "WEBBENCH.queries"), encoding="utf-8") as f:
        searches = ["/api/search?type=keyword&q=" + urllib.parse.quote(line.strip()) for line in f if line.strip()]
    return work, searches


def main():
    for tool in ("wrk", "nginx"):
        if not shutil.which(tool):
            fail(tool + " is missing (scripts/install-deps.sh --bench installs it)")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    scratch = tempfile.mkdtemp(prefix="bench_web.")
    os.chmod(scratch, 0o755)  # nginx's workers read the static file as another user
    server, port = start_server(SAMPLE)
    nginx_port = None
    try:
        page = fetch(port, CLASS)
        nginx_port = start_nginx(scratch, page)
        base = "http://127.0.0.1:%d" % port
        class_rate, _, class_errors = wrk(base + CLASS, 64)
        api_rate, _, api_errors = wrk(base + API_CLASS, 64)
        static_rate, _, _ = wrk("http://127.0.0.1:%d/class.html" % nginx_port, 64)
        print("web throughput: class page %.0f req/s, API class %.0f req/s, nginx static %.0f req/s"
              % (class_rate, api_rate, static_rate))
        print("  (errors: class page %d, API class %d; the server at %.2fx and %.2fx of nginx, goal 0.5x)"
              % (class_errors, api_errors, class_rate / static_rate, api_rate / static_rate))

        searches = paths_script(scratch, SEARCHES)
        _, sample_p99, search_errors = wrk(base + "/", 64, script=searches)
        bench_directory, bench_searches = bench_working_directory(scratch)
        bench_server, bench_port = start_server(bench_directory)
        try:
            bench_url = "http://127.0.0.1:%d" % bench_port
            hits = json.loads(fetch(bench_port, bench_searches[0]))
            if hits["total"] == 0 or not hits["hits"]:
                fail("the bench database finds nothing for " + bench_searches[0])
            _, bench_p99, bench_errors = wrk(bench_url + "/", 64, script=paths_script(scratch, bench_searches, "bench.lua"))
        finally:
            stop(bench_server)
        print("web search p99: sample %.1f ms, bench database %.1f ms" % (sample_p99, bench_p99))
        print("  (search errors: sample %d, bench database %d; goals 50 ms and 200 ms)" % (search_errors, bench_errors))

        _, _, thousand_errors = wrk(base + API_CLASS, 1000)
        print("web 1000 connections: %d errors" % thousand_errors)

        mixed = paths_script(scratch, [CLASS, API_CLASS, "/", "/terms?from=%D0%BC", "/api/class/53/children",
                                       "/api/class/53/ancestors", "/locate?n=539.1"] + SEARCHES)
        warm = max(1, SOAK_SECONDS // 10)
        wrk(base + "/", 64, seconds=warm, script=mixed)
        before = rss_kib(server)
        wrk(base + "/", 64, seconds=SOAK_SECONDS - warm, script=mixed)
        after = rss_kib(server)
        print("web soak %d s: resident memory %d KiB after %d s, %d KiB at the end (%+.1f %%, goal within 10 %%)"
              % (SOAK_SECONDS, before, warm, after, 100.0 * (after - before) / before))
    finally:
        stop(server)
        if nginx_port:
            pid_file = os.path.join(scratch, "nginx.pid")
            if os.path.exists(pid_file):
                os.kill(int(open(pid_file).read()), signal.SIGTERM)
        shutil.rmtree(scratch, ignore_errors=True)


main()
