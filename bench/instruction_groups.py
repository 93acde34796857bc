"""Instructions per request by subsystem, from `callgrind_annotate --inclusive=no` output.

Each function's own instructions go to the first group whose pattern matches
its name (see bench/serve_instructions.sh for what each group holds).
    python3 bench/instruction_groups.py ANNOTATE_OUTPUT REQUESTS
"""
import re
import sys

GROUPS = [
    ("malloc/free", r"^(malloc|free|calloc|realloc|cfree|_int_malloc|_int_free|_int_realloc|malloc_consolidate"
                    r"|unlink_chunk|malloc_usable_size|tcache_\w+|__libc_(malloc|free|calloc|realloc)|je_\w+)\b"
                    r"|^operator (new|delete)|^(__)?(posix_)?memalign|aligned_alloc"),
    ("insertJS", r"tavrin::output::.*(ArrayWriter|writeScriptBlock|ConfigurationRows|writeMenuArrays|insertJS"
                 r"|EscapedJs|writeEscapedBytes|escapeJsText)"),
    ("insertMenu", r"tavrin::output::"),
    ("menu load", r"tavrin::menudata::|tavrin::platform::xml::|tavrin::platform::.*(Xml|XML)|^XML_|^(little|big|normal)2?_"
                  r"|expat|tavrin::platform::.*(mapVirtualPath|nativePhysicalPath|joinedPath|appendNames|Confined"
                  r"|openInsideRoot|FileRoot|FileIdentity)|loadDataFrom"),
    ("routing", r"tavrin::host::serve::.*(SiteRouter|routeRequest|RequestTarget|PageCache|StaticFile|resolve)"
                r"|std::filesystem::|^(__)?(realpath|readlink|canonicalize)"),
    ("per-request host objects", r"tavrin::platform::.*(Request|Response|Server(?!Context)|Session|Application"
                                 r"|serverVariables|addSiteVariables|makePage|randomId|Sink|Cookie|PageContext)"
                                 r"|tavrin::host::serve::requestData|tavrin::host::serve::.*RequestVariables"),
    ("interpreter", r"tavrin::host::(?!serve::)|tavrin::platform::.*(Dispatch|Value|Variant|callMethod|getProperty"
                    r"|setProperty|invoke|ClassRegistr|toText|toObjectRef|Automation)|tavrin::component::"),
    ("HTTP/log", r"boost::|tavrin::host::serve::|^__?(offtime|tz_|strftime|localtime|gmtime|mktime|clock_gettime)"
                 r"|^(send|sendmsg|recv|recvmsg|writev|epoll_\w+|__libc_(send|recv)\w*)\b"),
]
COMPILED = [(name, re.compile(pattern)) for name, pattern in GROUPS]


def main():
    path, requests = sys.argv[1], int(sys.argv[2])
    totals = {name: 0 for name, _ in GROUPS}
    totals["other"] = 0
    others = []
    program = None
    listing = False
    for line in open(path, encoding="utf-8", errors="replace"):
        if "PROGRAM TOTALS" in line:
            program = int(line.split()[0].replace(",", ""))
            continue
        if line.startswith("Ir") and "file:function" in line:
            listing = True
            continue
        if not listing:
            continue
        match = re.match(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$", line)
        if not match:
            continue
        cost = int(match.group(1).replace(",", ""))
        entry = re.sub(r" \[[^\]]*\]$", "", match.group(2))
        name = entry.split(":", 1)[1]  # after "file:", "???" for a file without debug information
        group = next((group for group, pattern in COMPILED if pattern.search(name)), "other")
        totals[group] += cost
        if group == "other":
            others.append((cost, name))
    counted = sum(totals.values())
    program = program or counted
    print(f"instructions per request: {program / requests:,.0f}")
    for group, cost in totals.items():
        print(f"  {group:<26} {cost / requests:9,.0f}  {100 * cost / program:5.1f}%")
    print("  the largest in other:")
    for cost, name in sorted(others, reverse=True)[:6]:
        print(f"    {cost / requests:8,.0f}  {name[:110]}")


if __name__ == "__main__":
    main()
